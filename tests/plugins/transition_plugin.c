/* A transition plug-in for the tests: it records its calls in order and, at each
   Next(p), writes a frame: the columns left of p x W show the new picture, the others
   the old one. */
#include <stdio.h>
#include <string.h>

static unsigned char* g_out;
static const unsigned char* g_in;
static const unsigned char* g_new;
static int g_width, g_height;
static char g_log[4096];

static void Record(const char* text) {
  size_t used = strlen(g_log);
  if (used + strlen(text) + 2 < sizeof g_log) {
    strcat(g_log, text);
    strcat(g_log, ";");
  }
}

void SetBuffer(void* p) { g_out = p; Record("SetBuffer"); }
void SetBufferIn(void* p) { g_in = p; Record("SetBufferIn"); }
void SetBufferOut(void* p) { g_new = p; Record("SetBufferOut"); }
void SetDim(int w, int h) {
  char text[64];
  g_width = w;
  g_height = h;
  snprintf(text, sizeof text, "SetDim %d %d", w, h);
  Record(text);
}
void SetType(int t) {
  char text[32];
  snprintf(text, sizeof text, "SetType %d", t);
  Record(text);
}
void Next(float p) {
  char text[32];
  int x, y, edge = (int)(p * (float)g_width);
  snprintf(text, sizeof text, "Next %.2f", (double)p);
  Record(text);
  if (!g_out || !g_in || !g_new) return;
  for (y = 0; y < g_height; ++y)
    for (x = 0; x < g_width; ++x) {
      size_t at = ((size_t)y * (size_t)g_width + (size_t)x) * 4;
      memcpy(g_out + at, (x < edge ? g_new : g_in) + at, 4);
    }
}

/* The record so far, and a fresh start. */
const char* TransitionLog(void) { return g_log; }
void ClearTransitionLog(void) { g_log[0] = 0; }
