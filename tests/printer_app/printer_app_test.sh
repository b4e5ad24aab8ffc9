#!/usr/bin/env bash
# vyr-printer-app against real clients: the server on 127.0.0.1 and a free
# port with its state in a temporary folder, printers on the virtual printer,
# jobs from ipptool, a private cupsd and headless Chromium.
#
#   printer_app_test.sh PART BIN_DIR
#   PART: ipp | pages | cups | bad | faults | web | admin | devices | limits | queue | crash |
#         conformance-jpeg | conformance-pdf | conformance-raster | raster | supplies | profiles
#
# The engine runs on the virtual clock; waits here are bounded polls of the
# server, and every server this script starts is stopped when it ends.
set -euo pipefail

part=$1
bin=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/vyr-printer-app-test.XXXXXX)
chmod 755 "$work"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  [ -n "${VYR_KEEP_TEST:-}" ] || rm -rf "$work"
}
trap cleanup EXIT

# Under LeakSanitizer: PAPPL and libcups keep some of their allocations to the
# end (the main loop's options, for one); those are theirs, not ours.
printf 'leak:libpappl.so\nleak:libcups.so\n' >"$work/lsan.supp"
export LSAN_OPTIONS="suppressions=$work/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

fail() {
  echo "FAIL: $*" >&2
  [ -f "$work/server.log" ] && { echo "--- server log (tail)" >&2; grep -av '^D' "$work/server.log" | tail -40 >&2; }
  exit 1
}

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

. "$(dirname "$0")/../support/wait_until.sh"

# ---- the server -------------------------------------------------------------

port=$(free_port)
server="ipp://127.0.0.1:$port"
state=$work/state
# The flood's log must keep every job's lines: PAPPL keeps one old log only.
log_level=debug
[ "$part" = queue ] && log_level=info
start_server() {
  # SNAP_COMMON and TMPDIR give the server's local socket a private folder.
  SNAP_COMMON=$work TMPDIR=$work HOME=$work VYR_CLOCK=virtual \
    "$bin/vyr-printer-app" server -o state-directory="$state" -o server-port="$port" \
    -o listen-hostname=127.0.0.1 -o log-level="$log_level" -o log-file="$work/server.log" \
    >"$work/server.out" 2>&1 &
  pids+=($!)
  server_pid=$!
  up() { ipptool -q "$server/ipp/system" "$work/get-system.test" 2>/dev/null; }
  wait_until 20 "server on port $port" up
}

# add_printer NAME DEVICE-URI
add_printer() {
  "$bin/vyr-printer-app" add -u "$server" -d "$1" -m vyr -v "$2" >/dev/null ||
    fail "cannot add printer $1 on $2"
}

cat >"$work/get-system.test" <<'T'
{ OPERATION Get-System-Attributes
  GROUP operation-attributes-tag
  ATTR charset attributes-charset utf-8
  ATTR naturalLanguage attributes-natural-language en
  ATTR uri system-uri $uri
  STATUS successful-ok }
T
cat >"$work/print.test" <<'T'
{ OPERATION Print-Job
  GROUP operation-attributes-tag
  ATTR charset attributes-charset utf-8
  ATTR naturalLanguage attributes-natural-language en
  ATTR uri printer-uri $uri
  ATTR name requesting-user-name tester
  ATTR mimeMediaType document-format $format
  GROUP job-attributes-tag
  ATTR integer copies $copies
  FILE $filename
  DISPLAY job-id }
T
cat >"$work/job.test" <<'T'
{ OPERATION Get-Job-Attributes
  GROUP operation-attributes-tag
  ATTR charset attributes-charset utf-8
  ATTR naturalLanguage attributes-natural-language en
  ATTR uri printer-uri $uri
  ATTR integer job-id $job
  ATTR name requesting-user-name tester
  STATUS successful-ok
  DISPLAY job-state
  DISPLAY job-state-message
  DISPLAY job-state-reasons
  DISPLAY job-impressions-completed }
T
cat >"$work/cancel.test" <<'T'
{ OPERATION Cancel-Job
  GROUP operation-attributes-tag
  ATTR charset attributes-charset utf-8
  ATTR naturalLanguage attributes-natural-language en
  ATTR uri printer-uri $uri
  ATTR integer job-id $job
  ATTR name requesting-user-name tester
  STATUS successful-ok }
T
cat >"$work/printer.test" <<'T'
{ OPERATION Get-Printer-Attributes
  GROUP operation-attributes-tag
  ATTR charset attributes-charset utf-8
  ATTR naturalLanguage attributes-natural-language en
  ATTR uri printer-uri $uri
  STATUS successful-ok
  DISPLAY printer-state
  DISPLAY printer-state-reasons
  DISPLAY marker-levels
  DISPLAY printer-supply-description
  DISPLAY print-rendering-intent-supported }
T

# The printer's Engine page from this machine, in one browser session; the
# page's form token goes with every post. engine_form PRINTER CURL-FORM-ARGS...:
# the answer page.
engine_page() { curl -sf -b "$work/cookies" -c "$work/cookies" "http://127.0.0.1:$port/$1/engine"; }
engine_form() {
  local printer=$1 token; shift
  token=$(engine_page "$printer" | sed -n 's/.*name="session" value="\([^"]*\)".*/\1/p' | sed -n 1p)
  curl -sf -b "$work/cookies" -c "$work/cookies" -F "session=$token" "$@" "http://127.0.0.1:$port/$printer/engine"
}

# ipp_print PRINTER FILE FORMAT COPIES [ATTR...]: the job id, or the
# refusal's status as "refused STATUS". Each ATTR is a job attribute line of
# ipptool's ("keyword print-scaling fill").
ipp_print() {
  # One test file per call: jobs are sent in parallel from subshells, and $$
  # is the same in all of them.
  local printer=$1 file=$2 format=$3 copies=$4 test=$work/print-$BASHPID.test
  shift 4
  {
    sed '/^  FILE/,$d' "$work/print.test"
    for attr in "$@"; do echo "  ATTR $attr"; done
    sed -n '/^  FILE/,$p' "$work/print.test"
  } >"$test"
  local out
  out=$(ipptool -tv -d format="$format" -d copies="$copies" -f "$file" "$server/ipp/print/$printer" "$test" 2>&1 || true)
  rm -f "$test"
  local id
  id=$(sed -n 's/^ *job-id (integer) = \([0-9]*\)$/\1/p' <<<"$out" | sed -n 1p)
  if [ -n "$id" ]; then echo "$id"; else
    echo "refused $(sed -n 's/^ *status-code = \(.*\)$/\1/p' <<<"$out" | sed -n 1p)"
  fi
}

# job_attr PRINTER JOB NAME
# (The whole answer is read before it is searched: a reader that stops early
# would make the pipeline fail.)
job_attr() {
  local answer
  answer=$(ipptool -tv -d job="$2" "$server/ipp/print/$1" "$work/job.test" 2>/dev/null || true)
  sed -n "s/^ *$3 ([^)]*) = //p" <<<"$answer" | sed -n 1p
}

printer_attr() {
  local answer
  answer=$(ipptool -tv "$server/ipp/print/$1" "$work/printer.test" 2>/dev/null || true)
  sed -n "s/^ *$2 ([^)]*) = //p" <<<"$answer" | sed -n 1p
}

# print_and_wait PRINTER FILE FORMAT COPIES [ipptool -d NAME=VALUE...]: the final state.
print_and_wait() {
  local job
  job=$(ipp_print "$@")
  [[ $job =~ ^[0-9]+$ ]] || fail "$2 was $job"
  wait_job "$1" "$job"
}

job_ended() {
  case $(job_attr "$1" "$2" job-state) in completed | aborted | canceled) return 0 ;; esac
  return 1
}

# wait_job PRINTER JOB [SECONDS]: the final state (a job of many prints may
# take longer under the sanitizers; 60 s unless said).
wait_job() {
  wait_until "${3:-60}" "end of job $2" job_ended "$1" "$2"
  job_attr "$1" "$2" job-state
}

# expect_copies OUT_DIR PRINTER_ID N: copies 1..N arrived and each equals the
# line blocks `vyrtool preview` computes for the page the job spooled.
expect_copies() {
  local out=$1 id=$2 n=$3 dump=$work/dump
  rm -rf "$dump"
  "$bin/vyrtool" preview --root "$state/printers/$id" --dump "$dump" \
    "$state/printers/$id/last-page.bmp" >/dev/null || fail "vyrtool preview of the spooled page"
  for ((c = 1; c <= n; ++c)); do
    [ -f "$out/copy$c.lines" ] || fail "copy $c did not arrive in $out"
    cmp -s "$dump/lines.bin" "$out/copy$c.lines" || fail "copy $c differs from the preview's line blocks"
  done
  [ ! -e "$out/copy$((n + 1)).lines" ] || fail "more than $n copies arrived in $out"
}

# expect_prints OUT PRINTER_ID PAGE...: the prints in OUT (copy1, copy2, ...,
# one per copy of every run, kept with runs) are, in order, the pages
# named: each PAGE is a spooled page (BMP) whose line blocks `vyrtool preview`
# computes with the printer's settings.
expect_prints() {
  local out=$1 id=$2 n=0 dump=$work/dump
  shift 2
  for page in "$@"; do
    n=$((n + 1))
    rm -rf "$dump"
    "$bin/vyrtool" preview --root "$state/printers/$id" --dump "$dump" "$page" >/dev/null ||
      fail "vyrtool preview of $page"
    [ -f "$out/copy$n.lines" ] || fail "print $n ($(basename "$page")) did not arrive in $out"
    cmp -s "$dump/lines.bin" "$out/copy$n.lines" || fail "print $n is not $(basename "$page")"
  done
  [ ! -e "$out/copy$((n + 1)).lines" ] || fail "more than $n prints arrived in $out"
}

# spooled NAME DOCUMENT OPTION...: the page `vyrtool spool` makes, as NAME.bmp.
spooled() {
  local name=$1 doc=$2
  shift 2
  rm -rf "$work/spool-disk" && mkdir -p "$work/spool-disk/c"
  "$bin/vyrtool" spool --root "$work/spool-disk" "$@" "$doc" >/dev/null || fail "vyrtool spool $doc $*"
  mv "$work/spool-disk/c/abx.1" "$work/$name.bmp"
}

# expect_look PAGE.bmp PRINTER_ID ROW,COLUMN=COLOUR...: the page as the engine
# loads it (480 rows x 640 columns, after its own quarter turn) shows each
# COLOUR (red, green, blue, black, white) at its ROW,COLUMN.
expect_look() {
  local page=$1 id=$2
  shift 2
  rm -rf "$work/load"
  "$bin/vyrtool" preview --root "$state/printers/$id" --dump "$work/load" "$page" >/dev/null ||
    fail "vyrtool preview of $page"
  python3 - "$work/load/loaded.bgr" "$@" <<'PY' || fail "$(basename "$page") does not look as it should"
import sys
data = open(sys.argv[1], "rb").read()
def name(b, g, r):
    if min(b, g, r) > 200: return "white"
    if max(b, g, r) < 60: return "black"
    top = max(b, g, r)
    return {r: "red", g: "green", b: "blue"}[top] if sorted((b, g, r))[1] < 100 else "mixed"
bad = []
for spot in sys.argv[2:]:
    where, want = spot.split("=")
    row, col = (int(v) for v in where.split(","))
    at = (row * 640 + col) * 3
    seen = name(*data[at:at + 3])
    if seen != want: bad.append(f"{where} is {seen}, not {want}")
if bad: sys.exit("; ".join(bad))
PY
}

# ---- the web interface through curl -------------------------------------------

# web_get FROM PATH [CURL-ARGS...]: the page at PATH, asked from address FROM
# (127.0.0.2 stands for another host: only 127.0.0.1 and ::1 count as this
# machine); headers in $work/headers, the page in $work/page; prints the
# HTTP status.
web_get() {
  local from=$1 path=$2; shift 2
  curl -s --interface "$from" -D "$work/headers" -o "$work/page" -w '%{http_code}' "$@" \
    "http://127.0.0.1:$port$path"
}
# The form token and session cookie of the last page.
form_token() { sed -n 's/.*name="session" value="\([^"]*\)".*/\1/p' "$work/page" | sed -n 1p; }
session_cookie() { sed -n 's/^Set-Cookie: \(vyr-session=[0-9a-f]*\).*/\1/p' "$work/headers" | tr -d '\r' | sed -n 1p; }
banner() { sed -n 's/.*<div class="banner">\([^<]*\)<.*/\1/p' "$work/page" | sed -n 1p; }

# engine_post FROM PRINTER FORM-DATA [CURL-ARGS...]: posts the Engine form;
# prints the HTTP status, the banner in $work/page.
engine_post() {
  local from=$1 printer=$2 data=$3; shift 3
  web_get "$from" "/$printer/engine" -X POST --data "$data" "$@"
}

# ---- pictures -----------------------------------------------------------------

# A landscape JPEG and a portrait PNG with four differently coloured quarters.
convert -size 800x600 xc:white -fill red -draw 'rectangle 0,0 399,299' \
  -fill green -draw 'rectangle 400,0 799,299' -fill blue -draw 'rectangle 0,300 399,599' \
  -quality 92 "$work/photo.jpg"
convert -size 300x500 xc:white -fill red -draw 'rectangle 0,0 149,249' \
  -fill green -draw 'rectangle 150,0 299,249' -fill blue -draw 'rectangle 0,250 149,499' \
  "$work/photo.png"

start_server

case $part in
ipp)
  out=$state/virtual/out
  add_printer photo "vyr://virtual/?out=out"
  [ -f "$state/printers/1/windows/system/tyq00.ini" ] || fail "no engine disk laid out for the printer"
  for doc in "photo.jpg image/jpeg 2" "photo.png image/png 1"; do
    read -r file format copies <<<"$doc"
    rm -rf "$out"
    job=$(ipp_print photo "$work/$file" "$format" "$copies")
    [[ $job =~ ^[0-9]+$ ]] || fail "$file was $job"
    [ "$(wait_job photo "$job")" = completed ] || fail "$file: job $(job_attr photo "$job" job-state): $(job_attr photo "$job" job-state-message)"
    [ "$(job_attr photo "$job" job-impressions-completed)" = "$copies" ] || fail "$file: impressions completed"
    expect_copies "$out" 1 "$copies"
  done

  # A third job cancelled while its first copy prints.
  rm -rf "$out"
  job=$(ipp_print photo "$work/photo.jpg" image/jpeg 99)
  printing() { [[ $(job_attr photo "$job" job-state-message) == "Printing copy 1 of 99, "* ]]; }
  wait_until 30 "progress of job $job" printing
  ipptool -q -d job="$job" "$server/ipp/print/photo" "$work/cancel.test" || fail "Cancel-Job refused"
  cancelled=$SECONDS
  [ "$(wait_job photo "$job")" = canceled ] || fail "cancelled job ended $(job_attr photo "$job" job-state)"
  ((SECONDS - cancelled <= 10)) || fail "cancelling took $((SECONDS - cancelled)) s"
  [ ! -e "$out/copy99.lines" ] || fail "the cancelled job printed every copy"
  grep -q '"event":"run_end"' "$out/transcript.jsonl" || fail "the engine did not close its run on cancel"
  ;;

pages)
  out=$state/virtual/out
  add_printer photo "vyr://virtual/?out=out&runs"
  # A 3-page PDF and a 3-page PWG raster, a colour a page; the pages each
  # should print are the ones `vyrtool spool` makes of them.
  python3 "$here/make_pdf.py" "$work/three.pdf" 288x216:ff0000 288x216:00ff00 288x216:0000ff
  python3 "$here/make_pdf.py" "$work/two.pdf" 288x216:ff0000 288x216:00ff00
  raster=()
  colours=(e01010 10e010 1010e0)
  for k in 1 2 3; do
    spooled pdf$k "$work/three.pdf" --scaling auto --page $k
    convert -size 640x480 "xc:#${colours[k - 1]}" "$work/r$k.png"
    spooled pwg$k "$work/r$k.png" --scaling none
    raster+=("640x480@160:${colours[k - 1]}")
  done
  python3 "$here/make_pwg.py" "$work/three.pwg" "${raster[@]}"
  #      what           file      format         copies  prints, in order            message                            attribute
  cases=("3-page PDF   |three.pdf|application/pdf |1|pdf1 pdf2 pdf3                |Printed 3 pages.|"
         "collated     |two.pdf  |application/pdf |2|pdf1 pdf2 pdf1 pdf2           |Printed 2 pages, 2 copies each.|keyword multiple-document-handling separate-documents-collated-copies"
         "uncollated   |two.pdf  |application/pdf |2|pdf1 pdf1 pdf2 pdf2           |Printed 2 pages, 2 copies each.|keyword multiple-document-handling separate-documents-uncollated-copies"
         "page-ranges  |three.pdf|application/pdf |1|pdf2 pdf3                     |Printed 2 pages.|rangeOfInteger page-ranges 2-3"
         "3-page raster|three.pwg|image/pwg-raster|1|pwg1 pwg2 pwg3                |Printed 3 pages.|")
  for row in "${cases[@]}"; do
    IFS='|' read -r what file format copies expected message attr <<<"$row"
    format=${format% }
    rm -rf "$out"
    file=${file%% *}
    job=$(ipp_print photo "$work/$file" "$format" "$copies" ${attr:+"$attr"})
    [[ $job =~ ^[0-9]+$ ]] || fail "$what: $job"
    end=$(wait_job photo "$job" 240)
    [ "$end" = completed ] || fail "$what: job $end: $(job_attr photo "$job" job-state-message)"
    prints=()
    for page in $expected; do prints+=("$work/$page.bmp"); done
    expect_prints "$out" 1 "${prints[@]}"
    done=$(job_attr photo "$job" job-impressions-completed)
    [ "$done" = "${#prints[@]}" ] || fail "$what: job-impressions-completed $done, ${#prints[@]} printed"
    said=$(job_attr photo "$job" job-state-message)
    [ "$said" = "$message" ] || fail "$what: job-state-message \"$said\""
    echo "$what: $expected: $said"
  done

  # A wide (3:1) photo with print-scaling=fill is cut to its middle: the
  # frame shows the last sixth of the red third, the green third whole and
  # the first sixth of the blue third. vyrtool spool gives the same bytes.
  rm -rf "$out"
  convert -size 600x600 xc:red -size 600x600 xc:lime -size 600x600 xc:blue +append -quality 95 "$work/wide.jpg"
  job=$(ipp_print photo "$work/wide.jpg" image/jpeg 1 "keyword print-scaling fill")
  [ "$(wait_job photo "$job")" = completed ] || fail "wide photo: $(job_attr photo "$job" job-state-message)"
  spooled wide "$work/wide.jpg" --scaling fill
  cmp -s "$state/printers/1/last-page.bmp" "$work/wide.bmp" ||
    fail "the application and vyrtool spool spool the wide photo differently"
  expect_look "$work/wide.bmp" 1 240,4=red 240,74=red 240,86=green 240,320=green 240,554=green \
    240,566=blue 240,635=blue 4,320=green 475,320=green
  echo "wide photo with fill: cut in the middle, the same page as vyrtool spool"

  # A raster cut short: aborted at once with its reason, nothing printed.
  rm -rf "$out"
  python3 "$here/make_pwg.py" "$work/cut.pwg" --cut 212 480x640@160:ff0000
  started=$SECONDS
  job=$(ipp_print photo "$work/cut.pwg" image/pwg-raster 1)
  [[ $job =~ ^[0-9]+$ ]] || fail "cut-short raster: $job"
  [ "$(wait_job photo "$job")" = aborted ] || fail "the cut-short raster was not aborted"
  # It waits kRasterQuietSeconds (5) for the rest, not the 60 s of the connection.
  ((SECONDS - started <= 15)) || fail "the cut-short raster took $((SECONDS - started)) s"
  said=$(job_attr photo "$job" job-state-message)
  [[ $said == "The document ends after 212 of 640 lines of page 1."* ]] || fail "cut-short raster: \"$said\""
  [ ! -e "$out/copy1.lines" ] || fail "the cut-short raster printed"
  echo "cut-short raster: $said"
  ;;

cups)
  out=$state/virtual/out
  add_printer photo "vyr://virtual/?out=out"
  cups=$work/cups
  cport=$(free_port)
  mkdir -p "$cups"/{etc,spool,tmp,cache,state,log}
  cat >"$cups/etc/cups-files.conf" <<C
RequestRoot $cups/spool
TempDir $cups/tmp
CacheDir $cups/cache
StateDir $cups/state
ServerRoot $cups/etc
ServerBin /usr/lib/cups
DataDir /usr/share/cups
ErrorLog $cups/log/error_log
AccessLog $cups/log/access_log
PageLog $cups/log/page_log
Sandboxing Relaxed
C
  cat >"$cups/etc/cupsd.conf" <<C
Listen 127.0.0.1:$cport
Listen $cups/cups.sock
LogLevel info
Browsing Off
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
C
  cupsd -f -c "$cups/etc/cupsd.conf" -s "$cups/etc/cups-files.conf" >"$cups/log/cupsd.out" 2>&1 &
  pids+=($!)
  cups_up() { lpstat -h "127.0.0.1:$cport" -r >/dev/null 2>&1; }
  wait_until 20 "cupsd on port $cport" cups_up
  # cupsd may still be settling after it answers: the queue is retried briefly,
  # until it has the driverless PPD (a first attempt cut short can leave a
  # queue without one, which then cannot convert the photo).
  make_queue() {
    lpadmin -h "127.0.0.1:$cport" -p photo -E -v "$server/ipp/print/photo" -m everywhere &&
      lpoptions -h "127.0.0.1:$cport" -p photo -l 2>/dev/null | grep -q '^PageSize'
  }
  wait_until 20 "driverless queue (lpadmin)" make_queue
  lp -h "127.0.0.1:$cport" -d photo -n 2 "$work/photo.jpg" >/dev/null || fail "lp refused the photo"
  cups_done() { [ -z "$(lpstat -h "127.0.0.1:$cport" -o photo 2>/dev/null)" ]; }
  wait_until 60 "end of the job in cupsd" cups_done
  ended=$(job_attr photo 1 job-state)
  [ "$ended" = completed ] || {
    tail -20 "$cups/log/error_log" >&2
    fail "the job from cupsd ended \"$ended\" at the printer application"
  }
  expect_copies "$out" 1 2

  # A landscape and a portrait PDF (4 x 3 and 3 x 4 in, each its colour with
  # a black square in its top left corner) through the queue print the same
  # lines as sent straight: upright, filling the frame. The engine prints a
  # portrait page turned a quarter clockwise, its top left corner at the
  # top right of the print.
  python3 "$here/make_pdf.py" "$work/landscape.pdf" 288x216:ff0000
  python3 "$here/make_pdf.py" "$work/portrait.pdf" 216x288:00ff00
  job=1
  #     document      look of the print (row,column=colour)
  docs=("landscape.pdf 3,3=black 3,636=red 476,3=red 476,636=red 240,320=red"
        "portrait.pdf  3,636=black 3,3=green 476,3=green 476,636=green 240,320=green")
  for row in "${docs[@]}"; do
    read -r doc look <<<"$row"
    rm -rf "$out"
    lp -h "127.0.0.1:$cport" -d photo "$work/$doc" >/dev/null || fail "lp refused $doc"
    job=$((job + 1))
    wait_until 60 "end of $doc in cupsd" cups_done
    [ "$(wait_job photo "$job")" = completed ] || fail "$doc from cupsd: $(job_attr photo "$job" job-state-message)"
    # shellcheck disable=SC2086
    expect_look "$state/printers/1/last-page.bmp" 1 $look
    cp "$out/copy1.lines" "$work/cups.lines"
    rm -rf "$out"
    job=$(ipp_print photo "$work/$doc" application/pdf 1)
    [ "$(wait_job photo "$job")" = completed ] || fail "$doc sent straight: $(job_attr photo "$job" job-state-message)"
    cmp -s "$out/copy1.lines" "$work/cups.lines" || fail "$doc prints differently through cupsd"
    echo "$doc through cupsd: upright, fills the frame, as sent straight"
  done
  ;;

bad)
  out=$state/virtual/out
  add_printer photo "vyr://virtual/?out=out"
  echo "this is a letter, not a picture" >"$work/letter.jpg"
  head -c 4000 "$work/photo.jpg" >"$work/truncated.jpg"
  # A real 20000 x 20000 PNG: one colour, so it compresses to a few kilobytes.
  python3 - "$work/huge.png" <<'PY'
import struct, sys, zlib
w = h = 20000
row = b"\0" + b"\x80" * (w * 3)
comp = zlib.compressobj(9)
data = b"".join(comp.compress(row) for _ in range(h)) + comp.flush()
def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
with open(sys.argv[1], "wb") as f:
    f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", data) + chunk(b"IEND", b""))
PY
  #   file           format              copies
  cases=("letter.jpg     image/jpeg          1"
         "truncated.jpg  image/jpeg          1"
         "huge.png       image/png           1"
         "photo.jpg      image/jpeg          0"
         "photo.jpg      image/jpeg          1000"
         "photo.jpg      image/jpeg          100"
         "photo.jpg      application/x-vyr   1")
  for row in "${cases[@]}"; do
    read -r file format copies <<<"$row"
    rm -rf "$out"
    job=$(ipp_print photo "$work/$file" "$format" "$copies")
    if [[ $job =~ ^[0-9]+$ ]]; then
      end=$(wait_job photo "$job")
      [ "$end" = aborted ] || fail "$row: job ended $end"
      # A bare "Job aborted." gives way to the reason within a second.
      clear() { message=$(job_attr photo "$job" job-state-message) && [ -n "$message" ] &&
                [ "$message" != "Job aborted." ]; }
      wait_until 5 "clear job-state-message for $row" clear
      echo "$row: aborted: $message"
      [ ! -e "$out/copy1.lines" ] || fail "$row: something printed"
    else
      [[ $job == "refused client-error-"* ]] || fail "$row: $job"
      echo "$row: $job"
    fi
    kill -0 "$server_pid" || fail "the server died after $row"
  done
  rm -rf "$out"
  job=$(ipp_print photo "$work/photo.png" image/png 1)
  [ "$(wait_job photo "$job")" = completed ] || fail "the next good job did not print"
  expect_copies "$out" 1 1
  ;;

faults)
  # A fault the operator may clear, retried for 0 minutes: the job stops at
  # once with the printer's reason; an absent printer shows offline.
  add_printer paper "vyr://virtual/?out=paper&fault=paper@line:10"
  add_printer absent "vyr://virtual/?absent"
  echo "fault-retry-minutes=0" >"$state/printers/1/printer-app.conf"
  #   printer  reason        message
  cases=("paper   media-empty  Printer needs attention: "
         "absent  offline      Printer not found: ")
  for row in "${cases[@]}"; do
    read -r printer reason message <<<"$row"
    job=$(ipp_print "$printer" "$work/photo.jpg" image/jpeg 1)
    [ "$(wait_job "$printer" "$job")" = aborted ] || fail "$printer: job not aborted"
    said=$(job_attr "$printer" "$job" job-state-message)
    [[ $said == "$message"?* ]] || fail "$printer: job-state-message \"$said\""
    reasons=$(printer_attr "$printer" printer-state-reasons)
    [[ $reasons == *"$reason"* ]] || fail "$printer: printer-state-reasons \"$reasons\""
    echo "$printer: $said / $reasons"
  done
  ;;

web)
  out=$state/virtual/out
  add_printer photo "vyr://virtual/?out=out"
  # The printer's page (PAPPL's: state, jobs) and its Engine page (progress,
  # the engine's message, settings), each while a job prints and after.
  pages=("http://127.0.0.1:$port/photo" "http://127.0.0.1:$port/photo/engine")
  browse() {  # browse URL SCREENSHOT.png DOM.html
    rm -rf "$work/chromium"
    timeout 60 chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
      --disable-background-networking --disable-component-update --disable-sync \
      --user-data-dir="$work/chromium" --window-size=1100,1000 --screenshot="$2" "$1" \
      >>"$work/chromium.log" 2>&1 || fail "chromium could not take $1"
    rm -rf "$work/chromium"
    timeout 60 chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
      --disable-background-networking --disable-component-update --disable-sync \
      --user-data-dir="$work/chromium" --dump-dom "$1" >"$3" 2>>"$work/chromium.log" ||
      fail "chromium could not read $1"
  }
  job=$(ipp_print photo "$work/photo.jpg" image/jpeg 99)
  printing() { [[ $(job_attr photo "$job" job-state-message) == "Printing copy "* ]]; }
  wait_until 30 "progress of job $job" printing
  browse "${pages[0]}" "$work/printer-printing.png" "$work/printer-printing.html"
  browse "${pages[1]}" "$work/engine-printing.png" "$work/engine-printing.html"
  grep -q 'Processing' "$work/printer-printing.html" || fail "the printer page does not show it printing"
  grep -q "Printing copy [0-9]* of 99, [0-9]* %" "$work/engine-printing.html" ||
    fail "the Engine page shows no job progress"
  ipptool -q -d job="$job" "$server/ipp/print/photo" "$work/cancel.test" || fail "Cancel-Job refused"
  wait_job photo "$job" >/dev/null
  job=$(ipp_print photo "$work/photo.png" image/png 1)
  [ "$(wait_job photo "$job")" = completed ] || fail "second job did not print"
  browse "${pages[0]}" "$work/printer-done.png" "$work/printer-done.html"
  browse "${pages[1]}" "$work/engine-done.png" "$work/engine-done.html"
  grep -q 'Idle' "$work/printer-done.html" || fail "the printer page does not show it idle"
  grep -q 'Printed 1 copy' "$work/engine-done.html" || fail "the Engine page does not show the completed job"
  grep -q 'Cancelled' "$work/engine-done.html" || fail "the Engine page does not show the cancelled job"
  # The last print: the picture `vyrtool preview --png` draws of the page the
  # job spooled, and that page. The screenshot (tall enough for the section)
  # shows the print picture's most common colour, other than white, over at
  # least as many pixels as the picture holds of it.
  grep -q 'id="last-print"' "$work/engine-done.html" || fail "the Engine page shows no last print"
  grep -q 'id="spooled-page"' "$work/engine-done.html" || fail "the Engine page shows no spooled page"
  rm -rf "$work/expected" && mkdir "$work/expected"
  "$bin/vyrtool" preview --root "$state/printers/1" --png "$work/expected" "$state/printers/1/last-page.bmp" \
    >/dev/null || fail "vyrtool preview of the last page"
  curl -sf "http://127.0.0.1:$port/photo/engine/print.png" -o "$work/served.png" || fail "no print picture served"
  cmp -s "$work/served.png" "$work/expected/print.png" || fail "the served picture is not vyrtool preview's"
  colour=$(convert "$work/expected/print.png" -format %c histogram:info:- | grep -v '#FFFFFF' | sort -rn |
           sed -n '1s/.*\(#[0-9A-F]\{6\}\).*/\1/p')
  wanted=$(convert "$work/expected/print.png" -fill black +opaque "$colour" -fill white -opaque "$colour" \
           -format '%[fx:int(mean*w*h+0.5)]' info:)
  rm -rf "$work/chromium"
  timeout 60 chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
    --disable-background-networking --disable-component-update --disable-sync --force-color-profile=srgb \
    --user-data-dir="$work/chromium" --window-size=1100,2400 --screenshot="$work/engine-picture.png" \
    "${pages[1]}" >>"$work/chromium.log" 2>&1 || fail "chromium could not take ${pages[1]}"
  shown=$(convert "$work/engine-picture.png" -fill black +opaque "$colour" -fill white -opaque "$colour" \
          -format '%[fx:int(mean*w*h+0.5)]' info:)
  ((wanted > 1000 && shown >= wanted)) || fail "the screenshot shows $shown of the print's $wanted pixels of $colour"
  echo "web: the Engine page shows the last print ($shown pixels of $colour, the picture has $wanted)"
  for shot in printer-printing engine-printing printer-done engine-done; do
    [ "$(stat -c %s "$work/$shot.png")" -gt 10000 ] || fail "screenshot $shot is empty"
  done
  # VYR_SCREENSHOT_DIR=DIR keeps the screenshots for a look.
  if [ -n "${VYR_SCREENSHOT_DIR:-}" ]; then
    cp "$work"/*-printing.png "$work"/*-done.png "$work/engine-picture.png" "$VYR_SCREENSHOT_DIR"/
  fi
  ;;

admin)
  out=$state/virtual/out
  add_printer photo "vyr://virtual/?out=out"
  settings="fault-retry-minutes=7&dpi=200&max-document-mb=100&max-waiting-jobs=100"
  # No administrator yet: this machine may administer, another host may not,
  # not even claim the Security page; the printer's page is open to both.
  [ "$(web_get 127.0.0.2 /photo/engine)" = 403 ] || fail "Engine page open to another host"
  [ "$(web_get 127.0.0.2 /security -X POST --data 'new_password=Other1234&new_password2=Other1234')" = 403 ] ||
    fail "another host could claim the Security page"
  [ "$(web_get 127.0.0.2 /photo)" = 200 ] || fail "the printer's page is not open to the network"
  [ "$(web_get 127.0.0.1 /security)" = 200 ] || fail "Security page refused to this machine"
  password=Vyr-admin-2468
  web_get 127.0.0.1 /security -X POST -b "$(session_cookie)" \
    --data "session=$(form_token)&new_password=$password&new_password2=$password" >/dev/null
  [ "$(banner)" = "Password changed." ] || fail "setting the password: $(banner)"

  # Now every change needs the password, from here too.
  [ "$(web_get 127.0.0.1 /photo/engine)" = 401 ] || fail "Engine page open without credentials"
  [ "$(engine_post 127.0.0.1 photo "session=x&$settings")" = 401 ] || fail "POST without credentials not refused"
  [ "$(web_get 127.0.0.2 /photo/engine -u "admin:wrong")" = 401 ] || fail "a wrong password was taken"
  [ "$(web_get 127.0.0.2 /photo/engine -u "admin:$password")" = 200 ] || fail "the password was refused"
  token_a=$(form_token) cookie_a=$(session_cookie)
  [ -n "$token_a" ] && [ -n "$cookie_a" ] || fail "no form token or session cookie on the Engine page"
  web_get 127.0.0.2 /photo/engine -u "admin:$password" >/dev/null
  cookie_b=$(session_cookie)
  [ "$cookie_a" != "$cookie_b" ] || fail "two sessions share a cookie"
  # A token from session A does not work in session B (nor without a session).
  for cookie in "$cookie_b" ""; do
    engine_post 127.0.0.2 photo "session=$token_a&$settings" -u "admin:$password" ${cookie:+-b "$cookie"} >/dev/null
    [ "$(banner)" = "Invalid form submission." ] || fail "token of another session: $(banner)"
  done
  grep -q '^fault-retry-minutes=5$' "$state/printers/1/printer-app.conf" || fail "a refused POST changed the settings"
  engine_post 127.0.0.2 photo "session=$token_a&$settings" -u "admin:$password" -b "$cookie_a" >/dev/null
  [ "$(banner)" = "Changes saved." ] || fail "POST with credentials: $(banner)"
  grep -q '^fault-retry-minutes=7$' "$state/printers/1/printer-app.conf" || fail "the settings were not saved"

  # IPP: pausing the printer needs the password; printing, job status and
  # cancelling one's own job do not.
  cat >"$work/pause.test" <<'T'
{ OPERATION Pause-Printer
  GROUP operation-attributes-tag
  ATTR charset attributes-charset utf-8
  ATTR naturalLanguage attributes-natural-language en
  ATTR uri printer-uri $uri
  STATUS successful-ok }
T
  ! ipptool -q "$server/ipp/print/photo" "$work/pause.test" 2>/dev/null || fail "Pause-Printer without credentials"
  [ "$(printer_attr photo printer-state)" = idle ] || fail "the printer was paused"
  ipptool -q "ipp://admin:$password@127.0.0.1:$port/ipp/print/photo" "$work/pause.test" ||
    fail "Pause-Printer with the password refused"
  [ "$(printer_attr photo printer-state)" = stopped ] || fail "the printer was not paused"
  sed 's/Pause-Printer/Resume-Printer/' "$work/pause.test" >"$work/resume.test"
  ipptool -q "ipp://admin:$password@127.0.0.1:$port/ipp/print/photo" "$work/resume.test" ||
    fail "Resume-Printer with the password refused"
  job=$(ipp_print photo "$work/photo.jpg" image/jpeg 99)
  [[ $job =~ ^[0-9]+$ ]] || fail "printing was $job"
  ipptool -q -d job="$job" "$server/ipp/print/photo" "$work/cancel.test" || fail "the owner could not cancel"
  [ "$(wait_job photo "$job")" = canceled ] || fail "the job was not cancelled"
  ;;

devices)
  cat >"$work/create.test" <<'T'
{ OPERATION Create-Printer
  GROUP operation-attributes-tag
  ATTR charset attributes-charset utf-8
  ATTR naturalLanguage attributes-natural-language en
  ATTR uri system-uri $uri
  ATTR keyword printer-service-type print
  ATTR keyword smi55357-driver vyr
  ATTR uri smi55357-device-uri $device
  GROUP printer-attributes-tag
  ATTR name printer-name $name
  DISPLAY status-message
  DISPLAY detailed-status-message }
T
  # create NAME URI: "ok", or the reason the server gave.
  create() {
    local answer
    answer=$(ipptool -tv -d name="$1" -d device="$2" "$server/ipp/system" "$work/create.test" 2>&1 || true)
    if grep -q 'status-code = successful-ok' <<<"$answer"; then echo ok; else
      sed -n 's/^ *detailed-status-message (textWithoutLanguage) = //p' <<<"$answer"; fi
  }
  #   URI                                      the reason names
  cases=("vyr://virtual/?out=/etc/vyr-test       'out' names a path"
         "vyr://virtual/?out=../../x             'out' names a path"
         "vyr://virtual/?out=..                  'out' contains '..'"
         "vyr://virtual/?out=a%2Fb               'out' names a path"
         "vyr://virtual/?out=a%2Cb               'out' contains a comma"
         "vyr://virtual/?out=.hidden             'out' must be a plain folder name"
         "vyr://virtual/?fault=paper%40line:1%2C5 'fault' contains a comma"
         "vyr://virtual/?params=1                unknown device URI option 'params'"
         "vyr://virtual/?bogus                   unknown device URI option 'bogus'"
         "vyr://ieee1284/parport97               no parallel port 'parport97'")
  n=0
  for row in "${cases[@]}"; do
    read -r uri reason <<<"$row"
    said=$(create "bad$((n++))" "$uri")
    [[ $said == *"$reason"* ]] || fail "$uri: \"$said\", not \"$reason\""
    echo "$uri: $said"
  done
  [ ! -e /etc/vyr-test ] || fail "a client made /etc/vyr-test"
  # The web form refuses such a device too, and takes a good one.
  web_get 127.0.0.1 /addprinter >/dev/null
  token=$(form_token) cookie=$(session_cookie)
  add_on_web() {
    web_get 127.0.0.1 /addprinter -X POST -b "$cookie" --data-urlencode "session=$token" \
      --data-urlencode "printer_name=$1" --data-urlencode "device_uri_text=$2"
  }
  add_on_web webbad "vyr://virtual/?out=a%2Fb" >/dev/null
  [[ $(banner) == *"device URI option 'out' names a path"* ]] || fail "the Add Printer page: $(banner)"
  [ "$(add_on_web webgood "vyr://virtual/?out=web")" = 302 ] || fail "the Add Printer page refused a good device"
  [ "$(create good "vyr://virtual/?out=good&busy_reads=2")" = ok ] || fail "a plain folder name was refused"

  # After a job every file in the state folder is the server's alone, and so
  # is its local socket.
  job=$(ipp_print good "$work/photo.jpg" image/jpeg 1)
  [ "$(wait_job good "$job")" = completed ] || fail "the job on the good printer did not print"
  [ -f "$state/virtual/good/copy1.lines" ] || fail "the copy did not arrive under the state folder"
  [ -f "$state/printers/2/last-page.bmp" ] || fail "no last page"
  shared=$(find "$state" -perm /077 -printf '%m %p\n')
  [ -z "$shared" ] || fail "not private: $shared"
  [ "$(stat -c %a "$work/vyr-printer-app.sock")" = 600 ] || fail "the local socket is $(stat -c %a "$work/vyr-printer-app.sock")"
  ;;

limits)
  out=$state/virtual/out
  add_printer photo "vyr://virtual/?out=out"
  web_get 127.0.0.1 /photo/engine >/dev/null
  engine_post 127.0.0.1 photo "session=$(form_token)&fault-retry-minutes=5&dpi=160&max-document-mb=1&max-waiting-jobs=1" \
    -b "$(session_cookie)" >/dev/null
  [ "$(banner)" = "Changes saved." ] || fail "setting the limits: $(banner)"
  head -c 1500000 /dev/urandom >"$work/big.jpg"
  # With its length declared the document is refused before it is read; sent
  # in chunks it stops once its size is known.
  # ipptool may still be writing the document when the refusal comes and
  # then report only its broken write ("No request sent."): it is asked
  # again, at most three times, and only the refusal passes.
  for attempt in 1 2 3; do
    said=$(ipptool -L -tv -d format=image/jpeg -d copies=1 -f "$work/big.jpg" "$server/ipp/print/photo" "$work/print.test" 2>&1 || true)
    grep -q "No request sent" <<<"$said" || break
  done
  grep -q "Request Entity Too Large" <<<"$said" || fail "an oversized document (Content-Length): $said"
  job=$(ipp_print photo "$work/big.jpg" image/jpeg 1)
  [[ $job =~ ^[0-9]+$ ]] || fail "chunked upload: $job"
  [ "$(wait_job photo "$job")" = aborted ] || fail "the oversized job was not stopped"
  said_ok() { [[ $(job_attr photo "$job" job-state-message) == "The document is larger than 1 MB"* ]]; }
  wait_until 5 "the oversized job's message" said_ok ||
    fail "oversized job: $(job_attr photo "$job" job-state-message)"
  # One job prints, one waits, the next is refused as busy.
  first=$(ipp_print photo "$work/photo.jpg" image/jpeg 99)
  printing() { [ "$(job_attr photo "$first" job-state)" = processing ]; }
  wait_until 30 "job $first printing" printing
  second=$(ipp_print photo "$work/photo.png" image/png 1)
  [[ $second =~ ^[0-9]+$ ]] || fail "the waiting job was $second"
  [[ $(ipp_print photo "$work/photo.png" image/png 1) == "refused server-error-busy"* ]] || fail "a job over the queue limit was taken"
  for j in "$first" "$second"; do ipptool -q -d job="$j" "$server/ipp/print/photo" "$work/cancel.test" || true; done
  ;;

queue)
  # 30 one-page jobs at once: they print in the order they arrived (job id),
  # one engine at a time. The virtual printer keeps every run (runs): each
  # engine's run lies between an open and a close event with its pid.
  out=$state/virtual/out
  add_printer photo "vyr://virtual/?out=out&runs"
  submits=()
  for i in $(seq 30); do
    ipp_print photo "$work/photo.jpg" image/jpeg 1 >"$work/id.$i" &
    submits+=($!)
  done
  wait "${submits[@]}"
  jobs=$(cat "$work"/id.* | sort -n)
  [ "$(wc -w <<<"$jobs")" = 30 ] && ! grep -qv '^[0-9]*$' <<<"$jobs" || fail "not all 30 jobs were taken: $jobs"
  for job in $jobs; do
    [ "$(wait_job photo "$job")" = completed ] || fail "job $job: $(job_attr photo "$job" job-state-message)"
  done
  # Runs one after the other: open, close, open, close ...
  runs=$(sed -n 's/^{"event":"\(open\|close\)","pid":\([0-9]*\)[,}].*$/\1 \2/p' "$out/transcript.jsonl")
  python3 - "$runs" <<'PY' || fail "engines overlapped"
import sys
events = sys.argv[1].split("\n")
for i, e in enumerate(events):
    kind, pid = e.split()
    want = "open" if i % 2 == 0 else "close"
    if kind != want or (kind == "close" and events[i - 1].split()[1] != pid):
        sys.exit(f"event {i}: {e} where a {want} belongs")
PY
  [ "$(grep -c '"event":"open"' "$out/transcript.jsonl")" = 30 ] || fail "not 30 engine runs"
  # Each job started once (a job PAPPL starts twice ends twice).
  twice=$(cat "$work"/server.log* | sed -n 's/.*\[Job \([0-9]*\)\] Starting print job\./\1/p' | sort | uniq -d)
  [ -z "$twice" ] || fail "jobs started more than once: $twice"
  ! grep -h 'still pending after' "$work"/server.log* || fail "a job's start was waited for in vain"
  # The engines' keepers (their parents) in the printer's order are the
  # jobs' in arrival order.
  printed=$(for pid in $(sed -n 's/^{"event":"open",.*"ppid":\([0-9]*\)}$/\1/p' "$out/transcript.jsonl"); do
    cat "$work"/server.log* | sed -n "s/.*\[Job \([0-9]*\)\] engine started under keeper pid $pid:.*/\1/p"; done | tr '\n' ' ')
  [ "$printed" = "$(echo $jobs) " ] || fail "print order $printed, arrival order $(echo $jobs)"
  [ -f "$out/copy30.lines" ] && [ ! -e "$out/copy31.lines" ] || fail "not 30 prints"
  echo "30 jobs printed in arrival order, one engine at a time; server peak memory $(grep VmHWM /proc/$server_pid/status | awk '{print $2, $3}')"
  ;;

crash)
  # kill -9 of the server while a 20-copy job prints: its engine closes (run
  # end, exit signals, spooled page gone); after a restart the job is aborted
  # saying how many prints reached the printer, the job queued behind it
  # prints, and a cancel of the aborted job answers at once.
  out=$state/virtual/out
  add_printer photo "vyr://virtual/?out=out&runs"
  first=$(ipp_print photo "$work/photo.jpg" image/jpeg 20)
  copy3() { [[ $(job_attr photo "$first" job-state-message) == "Printing copy 3 of 20, "* ]]; }
  wait_until 30 "copy 3 of job $first" copy3
  second=$(ipp_print photo "$work/photo.png" image/png 1)
  [[ $second =~ ^[0-9]+$ ]] || fail "second job was $second"
  # The server saves a job as soon as it has its document (within a quarter
  # of a second); the crash comes after that.
  saved() { grep -q "^Job .*id=\"$second\"" "$state/vyr-printer-app.state"; }
  wait_until 5 "job $second in the saved state" saved
  kill -9 "$server_pid"
  wait "$server_pid" 2>/dev/null || true
  closed() { tail -1 "$out/transcript.jsonl" | grep -q '"event":"close"'; }
  wait_until 20 "the engine's close" closed
  run=$(sed -n '/"event":"open"/h; /"event":"open"/!H; ${x;p}' "$out/transcript.jsonl")
  # The run end follows, unless the close came in the wait between copies,
  # which the engine ends as a printer not ready (no run end: message 2004).
  last_block=$(grep '"event":"block"' <<<"$run" | tail -1)
  grep -q '"event":"run_end"' <<<"$run" || [[ $last_block == *'"cmd":"24 02 01"'*'"data":"00"'* ]] ||
    fail "no run end after the server died"
  [[ $(grep -v '"event":"close"' <<<"$run" | tail -1) == *'"event":"signals"'* ]] || fail "no exit signals"
  [ ! -e "$state/jobs/1-$first/c/abx.1" ] || fail "the spooled page stayed"
  reached=$(grep -c '"event":"page_end"' <<<"$run")
  ((reached >= 2 && reached < 20)) || fail "$reached prints reached the printer"
  start_server
  [ "$(wait_job photo "$first")" = aborted ] || fail "the cut-short job is $(job_attr photo "$first" job-state)"
  said=$(job_attr photo "$first" job-state-message)
  [[ $said == *"$reached prints had reached the printer."* ]] || fail "cut-short job says \"$said\""
  [ "$(job_attr photo "$first" job-impressions-completed)" = "$reached" ] || fail "impressions of the cut-short job"
  [ "$(wait_job photo "$second")" = completed ] || fail "the next job did not print"
  answer=$(ipptool -tv -d job="$first" "$server/ipp/print/photo" "$work/cancel.test" 2>&1 || true)
  grep -q "status-code = \(successful-ok\|client-error-not-possible\)" <<<"$answer" || fail "cancel: $answer"
  [ "$(job_attr photo "$first" job-state)" = aborted ] || fail "the cut-short job after cancel"
  echo "cut short: $said"
  ;;

conformance-jpeg | conformance-pdf | conformance-raster)
  # CUPS's IPP conformance suites, each run reading every sample file it
  # names (a missing one ends the run early, in silence). ipp-everywhere
  # includes ipp-2.0, which includes ipp-1.1.
  add_printer photo "vyr://virtual/"
  suite=$work/suite
  mkdir -p "$suite"
  cp "$work/photo.jpg" "$suite/color.jpg"
  convert "$work/photo.jpg" -colorspace gray "$suite/gray.jpg"
  (cd "$suite" && samples=$here/ipp_samples.py &&
    python3 "$samples" pdf color.jpg 595 842 document-a4.pdf &&
    python3 "$samples" pdf color.jpg 612 792 document-letter.pdf &&
    python3 "$samples" suite /usr/share/cups/ipptool/ipp-everywhere.test 150 300 600) ||
    fail "cannot make the suites' sample files"
  printf '%%!PS-Adobe-3.0\nshowpage\n' | tee "$suite/document-a4.ps" >"$suite/document-letter.ps"
  # printer-up-time counts whole seconds from the printer's start and must be
  # at least 1.
  up() { [ "$(ipptool -tv "$server/ipp/print/photo" /dev/stdin <<<'{ OPERATION Get-Printer-Attributes
    GROUP operation-attributes-tag ATTR charset attributes-charset utf-8
    ATTR naturalLanguage attributes-natural-language en ATTR uri printer-uri $uri
    EXPECT printer-up-time WITH-VALUE >0 }' >/dev/null 2>&1; echo $?)" = 0 ]; }
  wait_until 5 "printer-up-time above 0" up
  #   part    suite                document
  runs=("jpeg     ipp-2.0.test          color.jpg"
        "pdf      ipp-2.0.test          document-a4.pdf"
        "raster   ipp-everywhere.test   pwg-raster-samples-300dpi/srgb-8/color.jpg-4x6-srgb-8-300dpi.pwg")
  for row in "${runs[@]}"; do
    read -r which test file <<<"$row"
    [ "conformance-$which" = "$part" ] || continue
    (cd "$suite" && ipptool -t -f "$file" "$server/ipp/print/photo" "/usr/share/cups/ipptool/$test") \
      >"$work/suite.out" 2>&1 && ! grep -aq '\[FAIL\]' "$work/suite.out" ||
      { grep -a -A12 FAIL "$work/suite.out" >&2; tail -3 "$work/suite.out" >&2; fail "$test with $file"; }
    echo "$test with $file: $(grep -ac '\[PASS\]' "$work/suite.out") passed, $(grep -ac '\[SKIP\]' "$work/suite.out") skipped"
  done
  ;;

raster)
  # PWG raster at the usual resolutions is scaled to the frame: a smooth
  # picture sent at 300 dpi spools the page the same picture sent at the
  # printer's own 160 dpi spools, within one level per channel.
  add_printer photo "vyr://virtual/?out=out"
  #   dpi  width  height   (the 4 x 3 in media)
  for row in "160 640 480" "300 1200 900"; do
    read -r dpi width height <<<"$row"
    python3 "$here/ipp_samples.py" ramp "$width" "$height" "$dpi" "$work/ramp-$dpi.pwg"
    [ "$(print_and_wait photo "$work/ramp-$dpi.pwg" image/pwg-raster 1)" = completed ] || fail "the $dpi dpi raster"
    cp "$state/printers/1/last-page.bmp" "$work/page-$dpi.bmp"
  done
  python3 "$here/ipp_samples.py" same "$work/page-160.bmp" "$work/page-300.bmp" 1 ||
    fail "the 300 dpi raster spooled another page than the 160 dpi one"
  ;;

supplies)
  # The ribbon and paper count: unknown before the first pack, a pack of 10
  # counts down with every print (9 left is 90 %), the count survives a
  # restart, 1 left is 10 % and low, past the estimate printing goes on, a
  # new pack resets it, and a paper fault empties it. Identify-Printer shows
  # on the Engine page. (Jobs of one copy: the count is the engine's.)
  add_printer photo "vyr://virtual/"
  add_printer paper "vyr://virtual/?fault=paper@line:10"
  echo "fault-retry-minutes=0" >"$state/printers/2/printer-app.conf"
  levels() { printer_attr "$1" marker-levels; }
  [ "$(levels photo)" = "-2,-2" ] || fail "levels before the first pack: $(levels photo)"
  grep -q "no pack loaded" <<<"$(engine_page photo)" || fail "the Engine page does not say no pack is loaded"
  grep -q "New pack of 10 prints loaded" <<<"$(engine_form photo -F action=load-pack -F pack-prints=10)" ||
    fail "the pack was not taken"
  restart() {
    kill "$server_pid"
    wait "$server_pid" 2>/dev/null || true
    start_server
  }
  [ "$(print_and_wait photo "$work/photo.jpg" image/jpeg 1)" = completed ] || fail "the first print"
  restart
  [ "$(levels photo)" = "90,90" ] || fail "after one print and a restart: $(levels photo)"
  [[ $(printer_attr photo printer-supply-description) == *"estimate: about 9 prints left of 10"* ]] ||
    fail "after one print: $(printer_attr photo printer-supply-description)"
  [[ $(printer_attr photo printer-state-reasons) != *-low* ]] || fail "low at 90 %"
  # Seven more prints made earlier, as the count's file holds them.
  kill "$server_pid"
  wait "$server_pid" 2>/dev/null || true
  sed -i 's/^printed=1$/printed=8/' "$state/printers/1/supplies.conf"
  start_server
  [ "$(print_and_wait photo "$work/photo.jpg" image/jpeg 1)" = completed ] || fail "the ninth print"
  [ "$(levels photo)" = "10,10" ] || fail "1 left of 10: $(levels photo)"
  reasons=$(printer_attr photo printer-state-reasons)
  [[ $reasons == *marker-supply-low* && $reasons == *media-low* ]] || fail "not low at 10 %: $reasons"
  [ "$(print_and_wait photo "$work/photo.jpg" image/jpeg 1)" = completed ] || fail "refused on an estimate"
  [ "$(print_and_wait photo "$work/photo.jpg" image/jpeg 1)" = completed ] || fail "refused past the estimate"
  [ "$(levels photo)" = "0,0" ] || fail "an exhausted pack: $(levels photo)"
  grep -q "prints in all: 4" <<<"$(engine_page photo)" || fail "the lifetime count is not 4"
  engine_form photo -F action=load-pack -F pack-prints=54 >/dev/null
  [ "$(levels photo)" = "100,100" ] || fail "a new pack: $(levels photo)"
  [[ $(printer_attr photo printer-state-reasons) != *-low* ]] || fail "still low after a new pack"
  engine_form paper -F action=load-pack -F pack-prints=36 >/dev/null
  [ "$(print_and_wait paper "$work/photo.jpg" image/jpeg 1)" = aborted ] || fail "the paper fault did not stop the job"
  [ "$(levels paper)" = "0,0" ] || fail "after a paper fault: $(levels paper)"
  [[ $(printer_attr paper printer-state-reasons) == *marker-supply-empty* ]] || fail "no marker-supply-empty after a paper fault"
  ipptool -q -d message="Over here" "$server/ipp/print/photo" /dev/stdin <<<'{ OPERATION Identify-Printer
    GROUP operation-attributes-tag ATTR charset attributes-charset utf-8
    ATTR naturalLanguage attributes-natural-language en ATTR uri printer-uri $uri
    ATTR text message $message STATUS successful-ok }' || fail "Identify-Printer refused"
  grep -q 'Identify-Printer at [0-9:]*: this is printer &quot;photo&quot;. Message: Over here' <<<"$(engine_page photo)" ||
    fail "the Engine page does not show Identify-Printer"
  ;;

profiles)
  # An owner's ICC profile becomes one table per intent, the same bytes as
  # `vyrtool cct from-icc`; print-rendering-intent picks the next job's
  # table; a profile that is no RGB output profile is refused and the tables
  # stay.
  out=$state/virtual/out
  add_printer photo "vyr://virtual/?out=out"
  icc=/usr/share/color/icc/colord/AdobeRGB1998.icc
  system=$state/printers/1/windows/system
  head -c 300 "$icc" >"$work/cut.icc"
  upload() { engine_form photo -F action=profile -F "profile=@$1"; }
  [ "$(printer_attr photo print-rendering-intent-supported)" = auto ] || fail "intents without a profile"
  grep -q "refused: LittleCMS cannot open it" <<<"$(upload "$work/cut.icc")" || fail "a cut-short profile was not refused"
  grep -q "refused: it is not an RGB profile" <<<"$(upload /usr/share/color/icc/Gray.icc)" || fail "a grey profile was not refused"
  [ ! -e "$system/icc-rel.cct" ] || fail "a refused profile left tables"
  grep -q "installed" <<<"$(upload "$icc")" || fail "the RGB profile was not installed"
  [ "$(printer_attr photo print-rendering-intent-supported)" = auto,perceptual,relative,saturation,absolute ] ||
    fail "intents with a profile: $(printer_attr photo print-rendering-intent-supported)"
  for intent in perc:perceptual rel:relative sat:saturation abs:absolute; do
    "$bin/vyrtool" cct from-icc --output "$icc" --intent "${intent#*:}" "$work/${intent%%:*}.cct" >/dev/null
    cmp -s "$work/${intent%%:*}.cct" "$system/icc-${intent%%:*}.cct" || fail "the ${intent#*:} table differs from vyrtool's"
  done
  # The relative job prints what the preview computes with that table, not
  # with the printer's own.
  [ "$(print_and_wait photo "$work/photo.jpg" image/jpeg 1 "keyword print-rendering-intent relative")" = completed ] || fail "the relative job"
  cp -r "$state/printers/1" "$work/relative-root"
  sed -i '0,/^\[Image\]/s//[Image]\nMatchFile=icc-rel.cct/' "$work/relative-root/windows/system/tyq00.ini"
  "$bin/vyrtool" preview --root "$work/relative-root" --dump "$work/rel-dump" "$work/relative-root/last-page.bmp" >/dev/null
  "$bin/vyrtool" preview --root "$state/printers/1" --dump "$work/own-dump" "$work/relative-root/last-page.bmp" >/dev/null
  cmp -s "$work/rel-dump/lines.bin" "$out/copy1.lines" || fail "the job did not print with the relative table"
  ! cmp -s "$work/own-dump/lines.bin" "$out/copy1.lines" || fail "the relative table changed nothing"
  grep -q "refused" <<<"$(upload "$work/cut.icc")" || fail "a cut-short profile after a good one"
  cmp -s "$work/rel.cct" "$system/icc-rel.cct" || fail "a refused profile changed the tables"
  [ "$(printer_attr photo print-rendering-intent-supported)" = auto,perceptual,relative,saturation,absolute ] ||
    fail "a refused profile changed the intents"
  ;;

*)
  fail "unknown part $part"
  ;;
esac
kill -0 "$server_pid" || fail "the server is gone"
echo "printer application: $part passed"
