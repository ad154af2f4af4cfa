#!/usr/bin/env bash
# How the benchmark data was made (run by hand; the output is committed).
# Source: Debian's libjxl-testdata, cut without re-encoding by jpegtran.
set -euo pipefail
cd "$(dirname "$0")"
jpegtran -crop 1024x768+608+304 -copy none \
  /usr/share/libjxl-testdata/jxl/flower/flower.png.im_q85_420.jpg > flower_1024x768.jpg
