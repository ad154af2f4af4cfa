#!/usr/bin/env bash
# How the metafile samples were made (run by hand; the output is committed).
# The drawings are exported by Inkscape 1.2 (Debian's inkscape) as enhanced metafiles;
# the references are the same drawings rendered by rsvg-convert (librsvg2-bin) and
# written as PPM by ImageMagick. picture.svg holds a 24 x 16 gradient made with
# `convert -size 24x16 gradient:red-blue`.
set -euo pipefail
cd "$(dirname "$0")"
for name in shapes:120:90 text:160:50 picture:80:60; do
  IFS=: read -r n w h <<< "$name"
  inkscape --export-type=emf --export-filename="$n.emf" "$n.svg"
  rsvg-convert -w "$w" -h "$h" "$n.svg" -o "$n.png"
  convert "$n.png" -depth 8 "$n.ppm"
  rm "$n.png"
done
