#!/bin/sh
# Puts a folder of the installer's payload in place without harming what is installed when it
# fails: the new copy is made whole in a temporary folder beside the destination first, and only
# then put in place by renames. A copy that fails (an unreadable payload file, a full disk)
# leaves the previous installation exactly as it was and no temporary folder behind.
#
#   install_tree.sh replace SOURCE PARENT NAME
#       PARENT/NAME becomes a copy of the folder SOURCE as a whole. An earlier PARENT/NAME is
#       renamed aside first and removed only once the new one is in place.
#   install_tree.sh merge SOURCE DESTINATION
#       every file below the folder SOURCE goes to the same place below DESTINATION, replacing a
#       file of that name; other files there are left alone.
#
# Status 0 when done; 1, with the reason on standard error, when nothing was changed.
set -u

fail() {
    printf 'install_tree.sh: %s\n' "$*" >&2
    exit 1
}

exists() { [ -e "$1" ] || [ -L "$1" ]; }

# A folder beside PATH (same file system, so renames work), printed; it is removed at the end
# whatever happens.
staging=""
make_staging() {
    staging=$(mktemp -d "$(dirname -- "$1")/.$(basename -- "$1").new.XXXXXX") ||
        fail "cannot make a temporary folder beside $1; nothing was changed"
}
trap '[ -z "$staging" ] || rm -rf -- "$staging"' EXIT
trap 'exit 1' HUP INT TERM

# The entries of a folder, dot names included, one call of the function in $2 with each.
for_entries() (
    for e in "$1"/* "$1"/.[!.]* "$1"/..?*; do
        exists "$e" || continue
        "$2" "$e" "$3" || exit 1
    done
)

is_folder() { [ -d "$1" ] && [ ! -L "$1" ]; }

# Whether the entry $1 of the new copy can take its place below $2 by a rename.
check_entry() {
    target="$2/${1##*/}"
    if is_folder "$1"; then
        if is_folder "$target"; then
            for_entries "$1" check_entry "$target"
        elif exists "$target"; then
            printf 'install_tree.sh: %s is in the way of a folder\n' "$target" >&2
            return 1
        fi
    elif is_folder "$target"; then
        printf 'install_tree.sh: the folder %s is in the way of a file\n' "$target" >&2
        return 1
    fi
}

# Puts the entry $1 of the new copy in place below $2: a file, or a folder that is not there yet,
# by one rename each.
move_entry() {
    target="$2/${1##*/}"
    if is_folder "$1" && is_folder "$target"; then
        for_entries "$1" move_entry "$target"
    else
        mv -f -- "$1" "$target"
    fi
}

case "${1-}" in
replace)
    [ $# -eq 4 ] || fail "usage: install_tree.sh replace SOURCE PARENT NAME"
    src=$2
    dst=$3/$4
    is_folder "$src" || fail "$src is not a folder; nothing was changed"
    mkdir -p -- "$3" || fail "cannot make $3; nothing was changed"
    make_staging "$dst"
    cp -R -- "$src" "$staging/$4" || fail "copying $src failed; $dst is left as it was"
    old=""
    if exists "$dst"; then
        old=$(mktemp -d "$3/.$4.old.XXXXXX") || fail "cannot make a temporary folder in $3; $dst is left as it was"
        mv -- "$dst" "$old/" || {
            rm -rf -- "$old"
            fail "cannot move $dst aside; it is left as it was"
        }
    fi
    if exists "$dst" || ! mv -- "$staging/$4" "$dst"; then
        [ -z "$old" ] || mv -- "$old/$4" "$dst"
        [ -z "$old" ] || rmdir -- "$old"
        fail "cannot put the new $4 in place; $dst is left as it was"
    fi
    [ -z "$old" ] || rm -rf -- "$old"
    ;;
merge)
    [ $# -eq 3 ] || fail "usage: install_tree.sh merge SOURCE DESTINATION"
    src=$2
    dst=$3
    is_folder "$src" || fail "$src is not a folder; nothing was changed"
    mkdir -p -- "$dst" || fail "cannot make $dst; nothing was changed"
    make_staging "$dst"
    cp -R -- "$src/." "$staging/" || fail "copying $src failed; $dst is left as it was"
    for_entries "$staging" check_entry "$dst" || fail "$dst is left as it was"
    for_entries "$staging" move_entry "$dst" || fail "putting the files of $src in place below $dst failed"
    ;;
*)
    fail "usage: install_tree.sh replace SOURCE PARENT NAME | merge SOURCE DESTINATION"
    ;;
esac
exit 0
