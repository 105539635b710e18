# Writes the man page of `picturo` from its own --help, so the page never drifts from the options.
#   cmake -DBINARY=path/to/picturo -DOUTPUT=picturo.6 -DVERSION=0.1 -P ManPage.cmake
# The help text's shape: a "Usage: picturo ..." line, then one option per line indented by two
# spaces ("  --name VALUE   text"), its text continued on lines indented further.
foreach(var BINARY OUTPUT VERSION)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "ManPage.cmake: ${var} is not set")
  endif()
endforeach()

execute_process(COMMAND "${BINARY}" --help
  OUTPUT_VARIABLE help RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ManPage.cmake: '${BINARY} --help' failed (${rc}): ${err}")
endif()

# Roff text: backslashes and hyphens escaped, and no line may start with a control character.
function(roff_escape out text)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "^([.'])" "\\\\&\\1" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

string(REPLACE ";" "\\;" help "${help}")
string(REPLACE "\n" ";" lines "${help}")
set(options "")
set(synopsis "")
foreach(line IN LISTS lines)
  if(line MATCHES "^Usage: picturo (.*)$")
    set(synopsis "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^  (-[^ ]+( [A-Za-z]+)?) +(.*)$")
    # A new option: its name in bold, its value's name in italics.
    set(option "${CMAKE_MATCH_1}")
    string(STRIP "${CMAKE_MATCH_2}" value)
    set(text "${CMAKE_MATCH_3}")
    string(REGEX MATCH "^[^ ]+" name "${option}")
    roff_escape(name "${name}")
    roff_escape(text "${text}")
    string(APPEND options ".TP\n\\fB${name}\\fR")
    if(NOT value STREQUAL "")
      string(APPEND options " \\fI${value}\\fR")
    endif()
    string(APPEND options "\n${text}\n")
  elseif(line MATCHES "^   +(.*)$")
    roff_escape(text "${CMAKE_MATCH_1}")
    string(APPEND options "${text}\n")
  elseif(NOT line STREQUAL "")
    message(FATAL_ERROR "ManPage.cmake: a --help line of an unknown shape: '${line}'")
  endif()
endforeach()
if(synopsis STREQUAL "" OR options STREQUAL "")
  message(FATAL_ERROR "ManPage.cmake: '${BINARY} --help' has no usage line or no options")
endif()
string(REPLACE "[options]" "[\\fIoptions\\fR]" synopsis "${synopsis}")

# The date of the sources when SOURCE_DATE_EPOCH is set (reproducible packages), else today.
string(TIMESTAMP date "%Y-%m-%d" UTC)
file(WRITE "${OUTPUT}" ".TH PICTURO 6 \"${date}\" \"Picturo ${VERSION}\" \"Games\"
.SH NAME
picturo \\- picture\\-word puzzle game: four pictures, one word
.SH SYNOPSIS
.B picturo
${synopsis}
.SH DESCRIPTION
Four pictures point to one answer; spell it on twenty letter keys.
Solved puzzles earn coins, and coins buy hints: expose a letter, remove the
letters the answer does not use, or solve the puzzle outright.
Progress, coins and settings are kept between games.
.PP
Started from the desktop menu, or with no options, the game opens in a window.
With \\fB\\-\\-headless\\fR it runs without a window and is driven, one command a
line, through its automation protocol on standard input and output.
.SH OPTIONS
${options}.SH FILES
.TP
\\fIprefix\\fB/share/picturo/\\fR
The game's pictures, sounds, fonts and puzzle catalogue, found beside the
binary (\\fB../share/picturo\\fR from the directory the binary is in), so a
moved installation still finds them.
.TP
\\fIprefix\\fB/share/doc/picturo/automation.md\\fR
The automation protocol (the docs/automation.md of the sources): every command
of \\fB\\-\\-automation\\fR and its answer.
.TP
\\fB$XDG_DATA_HOME/picturo/store.sqlite\\fR
The saved game (\\fB~/.local/share/picturo/store.sqlite\\fR when
\\fBXDG_DATA_HOME\\fR is unset), or \\fIDIR\\fB/store.sqlite\\fR with
\\fB\\-\\-data\\fR \\fIDIR\\fR.
Nothing is written next to the installed files.
.SH ENVIRONMENT
.TP
.B XDG_DATA_HOME
Where the saved game goes (an absolute path; others are ignored).
.TP
.B SDL_VIDEODRIVER\\fR, \\fBSDL_AUDIODRIVER
The SDL drivers, e.g. \\fBdummy\\fR for a machine with no display or sound.
.SH EXIT STATUS
0 when the game ends normally, 1 when it cannot start (no window, no renderer),
2 for a bad option or value.
")
