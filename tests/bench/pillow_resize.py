#!/usr/bin/python3
"""Pillow's bilinear resize of a 1024x768 picture to 1920x1080, in destination
megapixels per second, for comparison with BM_ResizeRgbImage1024x768To1920x1080."""
import time

from PIL import Image

W, H = 1024, 768
data = bytearray(W * H * 3)
seed = 12345
for y in range(H):
    for x in range(W):
        i = (y * W + x) * 3
        data[i] = (x * 255) // W
        data[i + 1] = (y * 255) // H
        data[i + 2] = ((x + y) * 127) // (W + H) + 64
img = Image.frombytes("RGB", (W, H), bytes(data))
img.resize((1920, 1080), Image.BILINEAR)  # warm-up
runs = 30
t0 = time.perf_counter()
for _ in range(runs):
    img.resize((1920, 1080), Image.BILINEAR)
dt = (time.perf_counter() - t0) / runs
print(f"Pillow bilinear 1024x768 -> 1920x1080: {dt * 1e3:.2f} ms, {1920 * 1080 / 1e6 / dt:.1f} MPix/s")
