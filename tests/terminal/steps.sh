# Steps and fixtures the print and port tests share (source after lib.sh); each step is for
# the tmux session $1, and BAR is the command bar the test waits for.

NOTICE='Printer LPT1 not ready -- Any key'
# write_one_copy: $T_DIR/one.copy, one copy of the label "Ann" as the printer gets it:
# reset, margin 0, Draft, the text; the filler.
write_one_copy() { printf '\033@\033l\000\033PAnn\r\n\n\r\n\r\n\r\n\r\n\r' >"$T_DIR/one.copy"; }

# press_until NAME TEXT KEY...: the keys, then TEXT on the screen within 3 s.
press_until() {
  local name="$1" text="$2"
  shift 2
  t_send "$name" "$@"
  t_wait_text "$name" "$text" 3000 || { echo "  no \"$text\""; t_show "$name"; return 1; }
}
bar_shown() { t_wait_text "$1" "$BAR" 5000 || { echo "  no command bar"; t_show "$1"; return 1; }; }
# p m COUNT Enter.
print_copies() {
  press_until "$1" "Multiple" p && press_until "$1" "Multiple quantity (0..999):" m &&
    t_type "$1" "$2" && t_send "$1" Enter
}
# Esc y: the program ends with 0 and the terminal's modes as before.
quit() {
  press_until "$1" " Quit? " Escape && t_send "$1" y && t_wait_exit "$1" 8000 &&
    t_equal 0 "$(t_exit_code "$1")" && t_modes_restored "$1"
}
