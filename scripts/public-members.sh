#!/usr/bin/env bash
# Counts what classes show the world: the public functions (constructors, destructor, templates and
# operators included; those the compiler writes itself left out), the public fields and the public
# static constants each class declares itself, read by clang from the header that declares them.
#
#     scripts/public-members.sh src/radio/Radio.h Radio RadioState
#
# prints one line per class (of namespace vm): "Radio: 219 functions, 0 fields, 7 constants".
# Needs clang-query (Debian's clang-tools).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 2 ]; then
  echo "usage: $0 <header under src/> <class>..." >&2
  exit 2
fi
header="$1"
shift
queries=(-c 'set output diag')
for class in "$@"; do
  in="cxxRecordDecl(hasName(\"::vm::$class\"))"
  queries+=(-c "match cxxMethodDecl(isPublic(), unless(isImplicit()), anyOf(hasParent($in), hasParent(functionTemplateDecl(hasParent($in)))))")
  queries+=(-c "match fieldDecl(isPublic(), hasParent($in))")
  queries+=(-c "match varDecl(isPublic(), hasParent($in))")
done
counts=$(clang-query "$header" "${queries[@]}" -- -x c++ -std=c++20 -Isrc 2>/dev/null |
  sed -n 's/^\([0-9]*\) match\(es\)\{0,1\}\.$/\1/p')
read -r -a numbers <<<"$(echo $counts)"
if [ ${#numbers[@]} -ne $((3 * $#)) ]; then
  echo "$0: clang-query did not read $header" >&2
  exit 1
fi
i=0
for class in "$@"; do
  echo "$class: ${numbers[i]} functions, ${numbers[i + 1]} fields, ${numbers[i + 2]} constants"
  i=$((i + 3))
done
