# Sourced by bench/run.sh, which describes $root, $work and the variables set here.
# shellcheck shell=bash disable=SC2034,SC2154

# As Claude Code starts vexel: no --config, the session's folder a project
# with no configuration of its own, and the user's in ~/.config/vexel.toml.
home=$work/home
sed -e "s|/home/user/|$home/|g" "$root/examples/session.json" >"$work/session.json"
session=$work/session.json
mkdir -p "$home/.config" "$home/projects/myproject"
cp "$root/bench/scenarios/everyday.toml" "$home/.config/vexel.toml"
scenario_env=(HOME="$home")
config_args=()
