#!/bin/sh
# Puts a folder of the installer's payload in place without harming what is installed when it
# fails: the new copy is made whole in a temporary folder beside the destination first, and only
# then put in place by renames. A copy or a rename that fails (an unreadable payload file, a full
# disk, a read-only folder), or a stop by SIGTERM, SIGINT or SIGHUP, leaves the previous
# installation exactly as it was and no temporary folder behind.
#
#   install_tree.sh replace SOURCE PARENT NAME
#       PARENT/NAME becomes a copy of the folder SOURCE as a whole. An earlier PARENT/NAME is
#       renamed aside first and removed only once the new one is in place.
#   install_tree.sh merge SOURCE DESTINATION
#       every file below the folder SOURCE goes to the same place below DESTINATION, replacing a
#       file of that name; other files there are left alone. Each replaced file is kept aside
#       until the last one is in; when a rename fails, the files put in are taken out again and
#       the replaced ones put back.
#
# Its temporary folders lie beside the destination: .NAME.new.XXXXXX (the new copy) and
# .NAME.old.XXXXXX (what was put aside). A run holds a lock (flock) on each while it lives, and so
# do the programs it starts; a later run removes the unlocked ones, which an interrupted run left
# (killed outright, or its machine stopped). An .old folder is kept while NAME is missing, since
# it then holds the only copy, and so is a merge's .old folder that holds replaced files: a merge
# killed midway may have left them nowhere else.
#
# Runs that put files into the same folder take turns: a run holds a lock (flock) on the folder
# that holds the destination from before its first look at the destination to its end, and a
# second run waits for it (at most PLACE_WAIT_S seconds, then it stops and changes nothing).
# Without that, one run's undo could take out or put back files that the other had just put in.
#
# Stopped by a signal, it says on standard error what it put back. A stop that comes once the last
# rename is done is ignored: the run ends as done.
#
# Status 0 when done; 1, with the reason on standard error, when nothing was changed (or, when
# even the undoing failed, where the earlier files are kept).
set -u

PLACE_WAIT_S=600

fail() {
    printf 'install_tree.sh: %s\n' "$*" >&2
    exit 1
}

exists() { [ -e "$1" ] || [ -L "$1" ]; }

is_folder() { [ -d "$1" ] && [ ! -L "$1" ]; }

have_flock=0
if command -v flock >/dev/null 2>&1; then have_flock=1; fi

# Makes the folder .NAME.KIND.XXXXXX beside the path $1, KIND being $2 (new or old), locked on the
# file descriptor $3 for the rest of the run; its path is left in made. A folder that a concurrent
# run's clean-up removed between its making and its locking is made anew. making names the kind
# until the caller has recorded the folder: a stop before that removes it (remove_unrecorded).
made=""
making=""
make_own() {
    making=$2
    made=""
    tries=0
    while [ $tries -lt 5 ]; do
        tries=$((tries + 1))
        made=$(mktemp -d "$(dirname -- "$1")/.$(basename -- "$1").$2.XXXXXX") || return 1
        [ $have_flock -eq 1 ] || return 0
        if eval "command exec $3<\"\$made\"" 2>/dev/null && flock -n "$3" && [ -d "$made" ]; then
            return 0
        fi
        eval "exec $3<&-"
    done
    return 1
}

# Holds the folder $1, which holds the destination, for the rest of the run (file descriptor 7):
# another run into it is waited for. Without flock nothing can be held.
hold_place() {
    [ $have_flock -eq 1 ] || return 0
    place=$1
    eval 'command exec 7<"$place"' 2>/dev/null || fail "cannot open $1 to lock it; nothing was changed"
    flock -n 7 && return 0
    printf 'install_tree.sh: another installation is putting files into %s; waiting for it\n' \
        "$1" >&2
    flock -w "$PLACE_WAIT_S" 7 && return 0
    [ $stopped -eq 0 ] || exit 1
    fail "another installation kept $1 for $PLACE_WAIT_S s; nothing was changed"
}

# Removes what interrupted runs left beside the path $1: its .new and .old folders that no running
# installer holds. Without flock nothing tells them apart from a running one's: they stay.
clean_leftovers() {
    [ $have_flock -eq 1 ] || return 0
    parent=$(dirname -- "$1")
    base=$(basename -- "$1")
    for d in "$parent/.$base.new."?????? "$parent/.$base.old."??????; do
        is_folder "$d" || continue
        case $d in
        "$parent/.$base.old."*)
            exists "$1" || continue
            if [ -n "$(find "$d/old" ! -type d -print 2>/dev/null | head -n 1)" ]; then
                printf 'install_tree.sh: %s is kept: it holds files an interrupted run put aside\n' \
                    "$d" >&2
                continue
            fi
            ;;
        esac
        flock -n "$d" rm -rf -- "$d" 2>/dev/null || :
    done
}

# The entries of a folder, dot names included, one call of the function in $2 with each and the
# arguments $3 and $4.
for_entries() (
    for e in "$1"/* "$1"/.[!.]* "$1"/..?*; do
        exists "$e" || continue
        "$2" "$e" "$3" "${4-}" || exit 1
    done
)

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

# Puts the entry $1 of the new copy in place below $2 ($3: its folder's path relative to the
# destination, ending in a slash): a file, or a folder that is not there yet, by one rename each.
# What it replaces goes to $undo/old first; what it adds is marked by an empty file in
# $undo/added.
move_entry() {
    name=${1##*/}
    target="$2/$name"
    rel="$3$name"
    if is_folder "$1" && is_folder "$target"; then
        mkdir -p -- "$undo/old/$rel" "$undo/added/$rel" || return 1
        for_entries "$1" move_entry "$target" "$rel/"
    elif exists "$target"; then
        mkdir -p -- "$undo/old/$3" && mv -fT -- "$target" "$undo/old/$rel" &&
            mv -fT -- "$1" "$target"
    else
        mkdir -p -- "$undo/added/$3" && : >"$undo/added/$rel" && mv -fT -- "$1" "$target"
    fi
}

# Calls the function $3 with each entry below the folder $1 that is not a folder itself and with
# its place below $2; one that fails does not stop the others (an undo puts back all it can).
for_kept() (
    st=0
    for e in "$1"/* "$1"/.[!.]* "$1"/..?*; do
        exists "$e" || continue
        if is_folder "$e"; then
            for_kept "$e" "$2/${e##*/}" "$3" || st=1
        else
            "$3" "$e" "$2/${e##*/}" || st=1
        fi
    done
    exit $st
)

# What a marker says was added goes; a replaced file goes back.
take_out() { rm -rf -- "$2"; }
put_back() { mv -fT -- "$1" "$2"; }

# The merge's renames undone; false when some could not be.
undo_merge() {
    moving=0
    ok=0
    for_kept "$undo/added" "$dst" take_out || ok=1
    for_kept "$undo/old" "$dst" put_back || ok=1
    [ $ok -eq 0 ] || keep_undo=1
    return $ok
}

# The earlier NAME back in place; false when it could not be. A stop before its rename aside finds
# it still in place. On a stop just after the new NAME was renamed in (its copy gone from the
# staging folder), the new one goes back there first.
put_back_aside() {
    if ! exists "$old/$name" && exists "$dst"; then
        aside=0
        return 0
    fi
    if [ $stopped -eq 1 ] && exists "$dst" && ! exists "$staging/$name"; then
        mv -T -- "$dst" "$staging/$name" || :
    fi
    if ! exists "$dst" && mv -T -- "$old/$name" "$dst"; then
        aside=0
        return 0
    fi
    keep_undo=1
    return 1
}

# A folder make_own made before its caller recorded it (even one whose mktemp was stopped before
# it told the name): the empty ones of its kind beside the destination that nobody holds. Runs into
# the folder that holds them take turns, so no other run is making one meanwhile.
remove_unrecorded() {
    [ -n "$making" ] || return 0
    [ -z "$made" ] || rmdir -- "$made" 2>/dev/null || :
    [ $have_flock -eq 1 ] || return 0
    exec 8<&- 9<&-
    for d in "$(dirname -- "$dst")/.$(basename -- "$dst").$making."??????; do
        is_folder "$d" || continue
        flock -n "$d" rmdir -- "$d" 2>/dev/null || :
    done
}

staging=""
undo=""
old=""
dst=""
moving=0
aside=0
placing=0
keep_undo=0
stopped=0
on_exit() {
    # A second stop must not cut the undo short.
    trap '' HUP INT TERM
    [ $moving -eq 0 ] || undo_merge || :
    # A stop just after the new NAME went in where there was none takes it out again.
    if [ $placing -eq 1 ] && [ $aside -eq 0 ] && exists "$dst" && ! exists "$staging/$name"; then
        mv -T -- "$dst" "$staging/$name" || :
    fi
    [ $aside -eq 0 ] || put_back_aside || :
    [ -z "$staging" ] || rm -rf -- "$staging"
    if [ $keep_undo -eq 0 ]; then
        [ -z "$undo" ] || rm -rf -- "$undo"
        [ -z "$old" ] || rm -rf -- "$old"
    fi
    remove_unrecorded
    [ $stopped -eq 1 ] || return 0
    if [ $keep_undo -eq 1 ] && [ -n "$undo" ]; then
        printf 'install_tree.sh: stopped; putting back what was in %s failed: the replaced files are kept in %s\n' \
            "$dst" "$undo/old" >&2
    elif [ $keep_undo -eq 1 ]; then
        printf 'install_tree.sh: stopped; the earlier %s is kept in %s\n' "$dst" "$old/${name-}" >&2
    elif [ -n "$dst" ]; then
        printf 'install_tree.sh: stopped; %s is left as it was\n' "$dst" >&2
    else
        printf 'install_tree.sh: stopped; nothing was changed\n' >&2
    fi
}
trap on_exit EXIT
# A second stop (the installer's and its supervisor's both) must not cut the first one's undo short.
trap 'trap "" HUP INT TERM; stopped=1; exit 1' HUP INT TERM

case "${1-}" in
replace)
    [ $# -eq 4 ] || fail "usage: install_tree.sh replace SOURCE PARENT NAME"
    src=$2
    name=$4
    is_folder "$src" || fail "$src is not a folder; nothing was changed"
    mkdir -p -- "$3" || fail "cannot make $3; nothing was changed"
    hold_place "$3"
    dst=$3/$4
    clean_leftovers "$dst"
    make_own "$dst" new 8 || fail "cannot make a temporary folder beside $dst; nothing was changed"
    staging=$made
    making=""
    cp -R -- "$src" "$staging/$name" || fail "copying $src failed; $dst is left as it was"
    if exists "$dst"; then
        make_own "$dst" old 9 || fail "cannot make a temporary folder in $3; $dst is left as it was"
        old=$made
        making=""
        aside=1
        mv -T -- "$dst" "$old/$name" || {
            aside=0
            fail "cannot move $dst aside; it is left as it was"
        }
    fi
    placing=1
    if exists "$dst" || ! mv -T -- "$staging/$name" "$dst"; then
        placing=0
        if [ $aside -eq 1 ] && ! put_back_aside; then
            fail "cannot put the new $name in place, nor the earlier one back: it is kept in $old"
        fi
        fail "cannot put the new $name in place; $dst is left as it was"
    fi
    # In place: a stop from here on has nothing left to undo.
    trap '' HUP INT TERM
    placing=0
    aside=0
    ;;
merge)
    [ $# -eq 3 ] || fail "usage: install_tree.sh merge SOURCE DESTINATION"
    src=$2
    is_folder "$src" || fail "$src is not a folder; nothing was changed"
    mkdir -p -- "$3" || fail "cannot make $3; nothing was changed"
    hold_place "$(dirname -- "$3")"
    dst=$3
    clean_leftovers "$dst"
    make_own "$dst" new 8 || fail "cannot make a temporary folder beside $dst; nothing was changed"
    staging=$made
    making=""
    cp -R -- "$src/." "$staging/" || fail "copying $src failed; $dst is left as it was"
    for_entries "$staging" check_entry "$dst" || fail "$dst is left as it was"
    make_own "$dst" old 9 || fail "cannot make a temporary folder beside $dst; $dst is left as it was"
    undo=$made
    making=""
    mkdir -- "$undo/old" "$undo/added" || fail "cannot prepare $undo; $dst is left as it was"
    moving=1
    if ! for_entries "$staging" move_entry "$dst" ""; then
        undo_merge || fail "putting the files of $src in place below $dst failed, and so did" \
            "putting back what was there: the replaced files are kept in $undo/old"
        fail "putting the files of $src in place below $dst failed; $dst is left as it was"
    fi
    trap '' HUP INT TERM
    moving=0
    ;;
*)
    fail "usage: install_tree.sh replace SOURCE PARENT NAME | merge SOURCE DESTINATION"
    ;;
esac
exit 0
