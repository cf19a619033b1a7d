# Sourced by bench/run.sh, which describes $root, $work and the variables set here.
# shellcheck shell=bash disable=SC2034,SC2154

# The sample session with its home folder moved under $work and a transcript
# there, and a made-up Claude Code login in that home.
home=$work/home
sed -e "s|/home/user/|$home/|g" \
  -e "1a\\  \"transcript_path\": \"$home/.claude/projects/myproject/transcript.jsonl\"," \
  "$root/examples/session.json" >"$work/session.json"
session=$work/session.json
mkdir -p "$home/.claude" "$home/projects/myproject"
token=sk-ant-oat01-made-up-benchmark-token
cat >"$home/.claude/.credentials.json" <<JSON
{"claudeAiOauth":{"accessToken":"$token","refreshToken":"sk-ant-ort01-made-up","expiresAt":4102444800000,"scopes":["user:inference","user:profile"],"subscriptionType":"max"}}
JSON
fingerprint=$(printf %s "$token" | sha256sum | cut -c1-16)

# Both caches as a previous refresh would have written them for this login:
# valid until 2100, the windows resetting in a few hours and days.
now=$(date +%s)
iso() { date -u -d "@$1" +%Y-%m-%dT%H:%M:%SZ; }
five_hour=$((now + 8100)) seven_day=$((now + 280000)) forever=4102444800
cache=$home/.claude/projects/myproject/vexel
mkdir -p "$cache"
cat >"$cache/transcript-usage-limits" <<JSON
{"data":{"five_hour_pct":37.0,"seven_day_pct":12.0,"five_hour_resets_at":"$(iso $five_hour)","seven_day_resets_at":"$(iso $seven_day)","five_hour_resets_at_epoch":null,"seven_day_resets_at_epoch":null,"extra_usage_enabled":true,"extra_usage_monthly_limit":5000.0,"extra_usage_used_credits":1234.0,"extra_usage_utilization":24.68,"seven_day_opus_pct":3.0,"seven_day_opus_resets_at":"$(iso $seven_day)","seven_day_sonnet_pct":9.0,"seven_day_sonnet_resets_at":"$(iso $seven_day)","seven_day_cowork_pct":null,"seven_day_cowork_resets_at":null,"seven_day_oauth_apps_pct":null,"seven_day_oauth_apps_resets_at":null},"expires_at":$forever,"five_hour_resets_at":$five_hour,"seven_day_resets_at":$seven_day,"token_fingerprint":"$fingerprint"}
JSON
cat >"$cache/transcript-account-profile" <<JSON
{"data":{"account_display_name":"Jo Example","account_email":"jo@example.com","organization_name":"Example Corporation","organization_tier":"default_claude_max_5x","organization_type":"claude_max"},"expires_at":$forever,"token_fingerprint":"$fingerprint"}
JSON

# Port 9 has nothing listening: a request, if one were made, would fail.
scenario_env=(HOME="$home" VEXEL_API_BASE_URL=https://127.0.0.1:9)
stand_ins=(curl)
