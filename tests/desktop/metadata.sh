#!/usr/bin/env bash
# The desktop entries, AppStream metadata and manual pages as the checkers of
# the distribution see them.
#   metadata.sh SOURCE_DIR
set -uo pipefail
source_dir=$1
for tool in desktop-file-validate appstreamcli man; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
failures=0
for program in trailview faultview; do
  desktop-file-validate "$source_dir/apps/$program/$program.desktop" || failures=$((failures + 1))
  appstreamcli validate --no-net --pedantic "$source_dir/apps/$program/$program.metainfo.xml" ||
    failures=$((failures + 1))
done
for page in apps/trailview/trailview.1 apps/faultview/faultview.1 tools/mkdomain/mkdomain.1; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$source_dir/$page" 2>&1 >/dev/null)
  if [ -n "$warnings" ]; then
    echo "$page: $warnings"
    failures=$((failures + 1))
  fi
done
exit $((failures > 0))
