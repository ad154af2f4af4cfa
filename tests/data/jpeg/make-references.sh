#!/usr/bin/env bash
# How the JPEG test data was made (run by hand; the outputs are committed).
# Sources: Debian's libjxl-testdata; cuts and re-encodings by jpegtran, cjpeg,
# wrjpgcom and ImageMagick; references decoded by djpeg.
set -euo pipefail
cd "$(dirname "$0")"
F=/usr/share/libjxl-testdata/jxl
jpegtran -crop 160x112+128+192 -copy none $F/flower/flower_small.q85_420_partially_interleaved.jpg > flower_420.jpg
jpegtran -crop 128x96+200+240 -copy none $F/flower/flower_small.q85_444_non_interleaved.jpg > flower_444.jpg
jpegtran -progressive -copy none flower_420.jpg > flower_420_progressive.jpg
jpegtran -grayscale -copy none flower_444.jpg > flower_gray.jpg
cp $F/jpeg_reconstruction/1x1_exif_xmp.jpg .
convert flower_444.jpg -colorspace CMYK flower_cmyk.jpg
# A 37x23 pattern: 2x1 sampling, restart markers, optimised tables, two comments
# (the second holds a zero byte).
python3 -c '
import sys
w,h=37,23
d=bytearray()
for y in range(h):
    for x in range(w):
        d+=bytes(((x*7+y*3)%256,(x*x+y*11)%256,((x^y)*13)%256))
sys.stdout.buffer.write(b"P6\n%d %d\n255\n"%(w,h)+d)' > /tmp/made.ppm
printf 'second\0hidden tail' > /tmp/comment2.bin
cjpeg -quality 90 -sample 2x1 -restart 1 -optimize /tmp/made.ppm > /tmp/made0.jpg
wrjpgcom -comment "first comment" /tmp/made0.jpg > /tmp/made1.jpg
wrjpgcom -cfile /tmp/comment2.bin /tmp/made1.jpg > made_comments.jpg
for f in flower_420 flower_444 flower_420_progressive flower_gray 1x1_exif_xmp made_comments; do
  djpeg -ppm $f.jpg > $f.ppm
done
# Data cut short: djpeg's file reader ends a cut file as the memory reader does.
head -c 2000 flower_420.jpg > /tmp/cut.jpg && djpeg -ppm /tmp/cut.jpg > flower_420_cut2000.ppm
head -c 1800 flower_420_progressive.jpg > /tmp/cutp.jpg && djpeg -ppm /tmp/cutp.jpg > flower_420_progressive_cut1800.ppm
