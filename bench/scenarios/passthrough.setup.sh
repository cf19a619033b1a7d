# Sourced by bench/run.sh, which describes $root, $work and the variables set here.
# shellcheck shell=bash disable=SC2034,SC2154

# The sample session with its home folder moved under $work and a transcript
# there, so the caches beside it belong to no real user.
sed -e "s|/home/user/|$work/home/|g" \
  -e "1a\\  \"transcript_path\": \"$work/home/.claude/projects/myproject/transcript.jsonl\"," \
  "$root/examples/session.json" >"$work/session.json"
session=$work/session.json

# What `starship module directory` and `starship module git_branch` print,
# trailing blank included, as a previous refresh would have cached it.
cache=$work/home/.claude/projects/myproject/vexel
mkdir -p "$cache" "$work/home/projects/myproject"
printf '\033[1;36m~/projects/myproject\033[0m ' >"$cache/transcript-starship-directory"
printf 'on \033[1;35m\356\202\240 main\033[0m ' >"$cache/transcript-starship-git_branch"
keep_fresh=("$cache/transcript-starship-directory" "$cache/transcript-starship-git_branch")
stand_ins=(starship)
