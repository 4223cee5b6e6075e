#!/usr/bin/env bash
# Times the PDF preview against the fastest way to make a PDF of the same label text from
# the shell: enscript -B -o - TEXT | ps2pdf - OUT.pdf (enscript and ghostscript, Debian).
#   tests/bench/preview.sh     (BUILD=build, LABELS="10000 100000", RUNS=5)
# The label file holds five-line labels and an empty line after each, in DOS form (CR LF);
# the text for enscript is the same lines with LF. Each round runs the baseline and then
# stikr --preview --output OUT.pdf FILE, both whole processes started and waited for the
# same way; the medians of RUNS rounds and of the rounds' ratios are reported, with the peak
# memory of each side (the most any one process of the pipeline took) and the PDFs' sizes,
# whole and a page.
# Then the PNG pages of the smaller file, one image a page, with their total size.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD:-$root/build}
runs=${RUNS:-5}
labels=${LABELS:-10000 100000}
stikr=$build/stikr
[ -x "$stikr" ] || { echo "no program at $stikr (make build, or set BUILD)" >&2; exit 1; }
for tool in enscript ps2pdf pdfinfo /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: bash tools/deps.sh" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$stikr" "$work" "$runs" $labels <<'PY'
import os, re, statistics, subprocess, sys, time

stikr, work, runs, *counts = sys.argv[1:]
runs = int(runs)

def whole(argv):
    """Seconds and peak kilobytes of one whole process (a shell for the pipeline). The peak
    is /usr/bin/time's of a process it forks: one started from here would count this
    script's own memory, which its peak keeps across exec."""
    peak = f"{work}/peak"
    start = time.perf_counter()
    status = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", peak] + argv, stdout=subprocess.DEVNULL).returncode
    seconds = time.perf_counter() - start
    if status != 0:
        raise SystemExit(f"{argv}: status {status}")
    with open(peak) as f:
        return seconds, int(f.read().split()[-1])

def pages(pdf):
    """The pages of a PDF, as pdfinfo (poppler-utils) counts them."""
    info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True, check=True).stdout
    return int(re.search(r"^Pages:\s+(\d+)", info, re.M).group(1))

def write_labels(count, lbl, txt):
    with open(lbl, "w", newline="") as dos, open(txt, "w") as unix:
        for n in range(1, count + 1):
            label = f"Name {n}\nStreet {n}\nTown {n}\nCounty {n}\nCountry {n}\n\n"
            dos.write(label.replace("\n", "\r\n"))
            unix.write(label)

print(f"load average: {' '.join(f'{x:.2f}' for x in os.getloadavg())}")
for count in map(int, counts):
    lbl, txt = f"{work}/L{count}.LBL", f"{work}/L{count}.txt"
    write_labels(count, lbl, txt)
    ours, theirs = f"{work}/stikr.pdf", f"{work}/enscript.pdf"
    baseline = ["sh", "-c", f"enscript -B -q -o - {txt} | ps2pdf - {theirs}"]
    program = [stikr, "--preview", "--output", ours, lbl]
    pairs = []
    for _ in range(runs):
        pairs.append((whole(baseline), whole(program)))
    drew = subprocess.run(program, capture_output=True, text=True, check=True).stdout
    if f"Drew {count} label(s)" not in drew:
        raise SystemExit(f"stikr: {drew}")
    a = statistics.median(p[0][0] for p in pairs)
    s = statistics.median(p[1][0] for p in pairs)
    ratio = statistics.median(p[1][0] / p[0][0] for p in pairs)
    rss_a = max(p[0][1] for p in pairs) / 1024
    rss_s = max(p[1][1] for p in pairs) / 1024
    size_a, size_s = os.path.getsize(theirs), os.path.getsize(ours)
    pages_a, pages_s = pages(theirs), pages(ours)
    print(f"{count} labels: stikr --preview median {s:.3f} s; enscript | ps2pdf {a:.3f} s; "
          f"ratio {ratio:.2f} (at most 1.0); ratios {' '.join(f'{p[1][0] / p[0][0]:.2f}' for p in pairs)}")
    print(f"  peak memory: stikr {rss_s:.1f} MB (at most 30 at 100,000), enscript | ps2pdf {rss_a:.1f} MB; "
          f"PDF: stikr {size_s / 1e6:.2f} MB, enscript | ps2pdf {size_a / 1e6:.2f} MB, "
          f"{size_s / size_a:.2f} times (at most 1.5); {size_s / pages_s:.0f} bytes a page of {pages_s}, "
          f"enscript | ps2pdf {size_a / pages_a:.0f} of {pages_a}")

count = int(counts[0])
os.makedirs(f"{work}/png")
seconds, rss = whole([stikr, "--preview", "--output", f"{work}/png/p.png", f"{work}/L{count}.LBL"])
files = os.listdir(f"{work}/png")
size = sum(os.path.getsize(f"{work}/png/{name}") for name in files)
print(f"PNG of {count} labels: {len(files)} pages in {seconds:.2f} s, {size / 1e6:.1f} MB, peak {rss / 1024:.1f} MB")
print(f"load average: {' '.join(f'{x:.2f}' for x in os.getloadavg())}")
PY
