#!/usr/bin/env bash
# Checks that includes point down the layers: engine <- plug-in <- editor <- application, the
# framework below the product and each part of the framework below those that build on it. An
# include of our own folders that a layer may not reach fails the check, unless it is listed in
# scripts/layer_exceptions.txt (known exceptions, each to be removed). An exception that no longer
# occurs fails the check too, so the list only shrinks.
# Usage: scripts/check_layers.sh [SOURCE_ROOT]   (default: the repository this script is in)
set -euo pipefail
root=${1:-"$(dirname "$0")/.."}
cd "$root"
exceptions_file=scripts/layer_exceptions.txt

# Our own top-level folders; an include that starts with another name is a library's.
ours="engine framework plugin editor app resources tests bench fuzz"

# What each layer may include of ours.
declare -A may_include=(
  [engine]="engine"
  [framework/core]="framework/core"
  [framework/graphics]="framework/core framework/graphics"
  [framework/base]="framework/core framework/graphics framework/base"
  [framework/platform]="framework/core framework/graphics framework/platform"
  [framework/vst3]="framework/core framework/graphics framework/base framework/platform framework/vst3"
  [framework/app]="framework/core framework/graphics framework/base framework/platform framework/app"
  [resources]="resources"
  [plugin]="engine framework/core framework/graphics framework/base plugin"
  [editor]="engine framework/core framework/graphics framework/base plugin editor resources"
  [app]="engine framework plugin editor resources app"
)

is_ours() { # first folder of an include
  local word
  for word in $ours; do [ "$1" = "$word" ] && return 0; done
  return 1
}

allowed() { # layer, included path
  local folder
  for folder in ${may_include[$1]}; do
    case $2 in "$folder"/*) return 0 ;; esac
  done
  return 1
}

declare -A excepted=()
declare -A excepted_seen=()
if [ -f "$exceptions_file" ]; then
  while read -r file header _; do
    case $file in '' | '#'*) continue ;; esac
    excepted["$file $header"]=1
  done <"$exceptions_file"
fi

violations=0
for layer in "${!may_include[@]}"; do
  [ -d "$layer" ] || continue
  # Lines "file:line:#include <x" or "file:line:#include "x".
  while IFS=: read -r file line text; do
    header=${text##*[<\"]}
    is_ours "${header%%/*}" || continue
    case $header in */*) ;; *) continue ;; esac
    allowed "$layer" "$header" && continue
    if [ -n "${excepted["$file $header"]+x}" ]; then
      excepted_seen["$file $header"]=1
      continue
    fi
    echo "$file:$line: includes \"$header\"; $layer may include only: ${may_include[$layer]}"
    violations=$((violations + 1))
  done < <(grep -rnoE --include='*.h' --include='*.cpp' --include='*.in' \
             '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"][^">]+' "$layer" || true)
done

for entry in "${!excepted[@]}"; do
  if [ -z "${excepted_seen["$entry"]+x}" ]; then
    echo "$exceptions_file: \"$entry\" no longer occurs; remove it from the list"
    violations=$((violations + 1))
  fi
done

if [ "$violations" -gt 0 ]; then
  echo "check_layers: $violations include(s) against the layers"
  exit 1
fi
echo "check_layers: every include points down the layers (${#excepted[@]} known exception(s) listed)"
