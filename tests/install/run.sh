#!/usr/bin/env bash
# cmake --install of each build tree into a temporary prefix: exactly the
# programs of the tree (vesk-color; VeskPlugin.dll or VeskPlugin64.dll and
# vesk-color.exe), the guide and its examples (with, from the native tree,
# the examples' pictures) and nothing else, each the file the build made; the
# installed vesk-color runs the guide's first example in the installed
# examples folder.
#   tests/install/run.sh BUILD_DIR [BUILD_DIR ...]
set -uo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
[ $# -gt 0 ] || { echo "usage: $0 BUILD_DIR [BUILD_DIR ...]" >&2; exit 2; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fails=0
fail() { echo "  FAIL: $*"; fails=$((fails + 1)); }
doc=share/doc/VeskPlugin

for tree in "$@"; do
  build=$(cd "$tree" && pwd)
  prefix=$tmp/$(basename "$build")
  # What the tree is, by the programs it built: installed file, built file.
  declare -A want=()
  if [ -f "$build/src/plugin/com/VeskPlugin.dll" ]; then
    want[bin/VeskPlugin.dll]=$build/src/plugin/com/VeskPlugin.dll
    want[bin/vesk-color.exe]=$build/tools/vesk-color/vesk-color.exe
  elif [ -f "$build/src/plugin/com/VeskPlugin64.dll" ]; then
    want[bin/VeskPlugin64.dll]=$build/src/plugin/com/VeskPlugin64.dll
    want[bin/vesk-color.exe]=$build/tools/vesk-color/vesk-color.exe
  else
    want[bin/vesk-color]=$build/tools/vesk-color/vesk-color
    for scene in "$top"/docs/examples/*.scene; do
      name=$(basename "${scene%.scene}")
      want[$doc/examples/$name.png]=$build/examples/$name.png
    done
  fi
  want[$doc/guide.md]=$top/docs/guide.md
  for f in "$top"/docs/examples/*; do want[$doc/examples/$(basename "$f")]=$f; done

  echo "install: $tree into a temporary prefix"
  if ! cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" 2>&1; then
    fail "cmake --install $tree: $(tail -n 3 "$tmp/install.log")"
    unset want
    continue
  fi
  got=$(cd "$prefix" && find . -type f | sed 's|^\./||' | sort)
  expected=$(printf '%s\n' "${!want[@]}" | sort)
  [ "$got" = "$expected" ] ||
    fail "$tree installs $(echo $got), want $(echo $expected)"
  for f in "${!want[@]}"; do
    [ -f "$prefix/$f" ] && ! cmp -s "$prefix/$f" "${want[$f]}" && fail "$tree: $f is not ${want[$f]}"
  done
  if [ -f "$prefix/bin/vesk-color" ]; then
    answer=$(cd "$prefix/$doc/examples" && "$prefix/bin/vesk-color" --screen screen.png GetPixelColor 20 2 0 2>&1)
    [ "$answer" = D9904A ] || fail "the installed vesk-color in the installed examples: '$answer', want D9904A"
  fi
  unset want
done
echo "install: $fails failures"
[ "$fails" -eq 0 ]
