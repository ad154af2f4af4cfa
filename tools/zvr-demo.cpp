// Writes the demo presentation: five pages of 640 x 480 with colours, a picture this
// tool paints and encodes as JPEG, a picture object that scripts move, turn and show in
// the image pop-up (its JPEG written beside the document), an animated GIF, an effect and
// a panorama (its JPEG written beside the document too), a video object that plays the
// clip the build makes beside the document (demo-clip.avi), text objects and shapes, and
// buttons that change pages, in a window without a caption that is dragged by its
// background. The clock and the page's name show in display objects on every page, and a
// button's script counts its clicks.
//
//   zvr-demo OUTPUT.zvd
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

// After <cstdio>: the library's header needs FILE and size_t.
#include <jpeglib.h>

#include "docwriter/DocumentWriter.h"
#include "docwriter/RecordWriter.h"
#include "docwriter/ScriptRecords.h"

namespace {

using docwriter::Bytes;
using docwriter::ObjectRecord;
using docwriter::PageRecord;

constexpr int kWidth = 640;
constexpr int kHeight = 480;

constexpr uint32_t Rgb(int r, int g, int b) {
  return static_cast<uint32_t>(r) | (static_cast<uint32_t>(g) << 8) | (static_cast<uint32_t>(b) << 16);
}

// A sunset: sky shading from deep blue to orange, a sun, dark hills.
std::vector<uint8_t> PaintPicture() {
  std::vector<uint8_t> rgb(static_cast<size_t>(kWidth) * kHeight * 3);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      double t = static_cast<double>(y) / kHeight;
      double r = 20 + 235 * t, g = 30 + 120 * t, b = 110 - 70 * t;
      double sun = std::hypot(x - 420.0, y - 250.0);
      if (sun < 60) {
        r = 255;
        g = 220;
        b = 120;
      } else if (sun < 90) {
        double k = (90 - sun) / 30;
        r += (255 - r) * k * 0.6;
        g += (200 - g) * k * 0.6;
      }
      double hill = 360 + 40 * std::sin(x / 70.0) + 20 * std::sin(x / 23.0);
      if (y > hill) {
        r = 30;
        g = 45 + 10 * std::sin(x / 9.0);
        b = 40;
      }
      uint8_t* p = &rgb[(static_cast<size_t>(y) * kWidth + x) * 3];
      p[0] = static_cast<uint8_t>(std::fmin(255, std::fmax(0, r)));
      p[1] = static_cast<uint8_t>(std::fmin(255, std::fmax(0, g)));
      p[2] = static_cast<uint8_t>(std::fmin(255, std::fmax(0, b)));
    }
  }
  return rgb;
}

Bytes EncodeJpeg(const std::vector<uint8_t>& rgb, int width, int height) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr jerr{};
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 88, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(&rgb[static_cast<size_t>(cinfo.next_scanline) * width * 3]);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  Bytes jpeg(buffer, buffer + size);
  jpeg_destroy_compress(&cinfo);
  free(buffer);
  return jpeg;
}

// The lines the player's parser makes of a script text, as the authoring tool stores them.
docwriter::ScriptRecord Script(const std::string& text) { return docwriter::ScriptRecordsFromText(text); }

ObjectRecord Text(const std::string& name, const std::string& text, int left, int top, int height, uint32_t color,
                  int align = 0) {
  ObjectRecord o;
  o.kind = 1;
  o.name = name;
  o.text = text;
  o.rect = {left, top, left + 560, top + height + 8};
  o.colors = {color, color, color};
  o.font = {height, 0, 0, 0, 700};
  o.faceName = "Arial";
  o.params = {align, 0, 0, 0, 0};
  return o;
}

ObjectRecord Box(const std::string& name, int kind, std::array<int32_t, 4> rect, uint32_t fill, uint32_t edge) {
  ObjectRecord o;
  o.kind = kind;
  o.name = name;
  o.rect = rect;
  o.colors = {fill, edge, fill};
  return o;
}

// A button whose release performs the action; while the pointer is over it, the object
// named by `hint` shows.
ObjectRecord Button(const std::string& name, const std::string& caption, int left, int action,
                    const std::string& hint = {}) {
  ObjectRecord o;
  o.kind = 11;
  o.name = name;
  o.text = caption;
  o.rect = {left, 420, left + 120, 452};
  o.colors = {Rgb(212, 208, 200), Rgb(0, 0, 0), Rgb(212, 208, 200)};
  o.action = action;
  o.clickable = 1;
  o.hoverTarget = hint;
  return o;
}

// A button with a tooltip too.
ObjectRecord TipButton(const std::string& name, const std::string& caption, int left, int action,
                       const std::string& hint, const std::string& tooltip) {
  ObjectRecord o = Button(name, caption, left, action, hint);
  o.tooltipFlag = 1;
  o.tooltip = tooltip;
  return o;
}

// A button at `left` on the bottom row, `width` wide, whose click runs `script`.
ObjectRecord ScriptButton(const std::string& name, const std::string& caption, int left, int width,
                          const std::string& script) {
  ObjectRecord o = Button(name, caption, left, 0);
  o.rect = {left, 420, left + width, 452};
  o.withFirstScripts = true;
  o.scripts[1] = Script(script);
  return o;
}

// A text that shows only while the pointer is over the button that names it.
ObjectRecord Hint(const std::string& name, const std::string& text, int top, uint32_t color) {
  ObjectRecord o = Text(name, text, 40, top, 18, color);
  o.hidden = 1;
  o.hiddenInitially = 1;
  return o;
}

// The number of clicks on the Count button, which the button's script shows.
ObjectRecord Counter() {
  ObjectRecord o = Text("Counter", "0", 130, 200, 20, Rgb(250, 200, 40));
  o.rect = {130, 200, 230, 228};
  return o;
}

ObjectRecord CountButton() {
  ObjectRecord o = Button("Count", "Count", 40, 0, "CountHint");
  o.rect = {40, 240, 160, 272};
  o.withFirstScripts = true;
  o.scripts[1] = Script("clicks = clicks + 1\nDisplayValue(\"Counter\", \"clicks\")");
  return o;
}

PageRecord Welcome() {
  PageRecord p;
  p.name = "Welcome";
  p.color = Rgb(24, 48, 96);
  p.objects = {
      Box("Banner", 2, {0, 40, kWidth, 150}, Rgb(40, 80, 160), Rgb(250, 250, 250)),
      Text("Title", "ZVR Player", 40, 60, 48, Rgb(255, 255, 255)),
      Text("Subtitle", "A presentation in five pages", 40, 118, 20, Rgb(210, 225, 255)),
      Box("Sun", 7, {460, 200, 600, 340}, Rgb(250, 200, 40), Rgb(200, 120, 0)),
      Text("Hint", "Drag the window by its background; Escape closes it.", 40, 360, 18, Rgb(230, 230, 230)),
      Text("Clicks", "Clicks:", 40, 200, 20, Rgb(230, 230, 230)),
      Counter(),
      Hint("NextHint", "On to a picture", 390, Rgb(250, 200, 40)),
      Hint("CountHint", "A script adds one and shows it", 390, Rgb(250, 200, 40)),
      CountButton(),
      TipButton("Next", "Next", 480, 9, "NextHint", "The next page"),
  };
  // Leaving the page, the next one fades in.
  p.transitionType = 12;
  p.transitionDuration = 800;
  return p;
}

// The sunset made smaller by `factor`, each pixel the mean of its block.
std::vector<uint8_t> Shrink(const std::vector<uint8_t>& rgb, int factor, int& width, int& height) {
  width = kWidth / factor;
  height = kHeight / factor;
  std::vector<uint8_t> out(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c) {
        int sum = 0;
        for (int dy = 0; dy < factor; ++dy)
          for (int dx = 0; dx < factor; ++dx)
            sum += rgb[((static_cast<size_t>(y) * factor + dy) * kWidth + x * factor + dx) * 3 + c];
        out[(static_cast<size_t>(y) * width + x) * 3 + c] = static_cast<uint8_t>(sum / (factor * factor));
      }
  return out;
}

// The small picture that the Picture page's scripts move and turn, as a JPEG.
Bytes PhotoJpeg(int& width, int& height) {
  const std::vector<uint8_t> rgb = Shrink(PaintPicture(), 4, width, height);
  return EncodeJpeg(rgb, width, height);
}

// The sample plug-in (sample.so beside the player): it paints itself and turns to
// another colour on a click.
ObjectRecord SamplePlugin() {
  ObjectRecord o;
  o.kind = 21;  // plug-in
  o.name = "Sample";
  o.rect = {440, 80, 620, 140};
  o.text = "sample.dll";
  o.actionParams[1] = "A plug-in: click it";
  o.clickable = 1;  // the page hands it the mouse
  return o;
}

PageRecord Picture() {
  PageRecord p;
  p.name = "Picture";
  p.color = Rgb(0, 0, 0);
  docwriter::PictureRecord picture;
  picture.encoding = docwriter::PixelEncoding::Jpeg;
  picture.width = kWidth;
  picture.height = kHeight;
  picture.jpeg = EncodeJpeg(PaintPicture(), kWidth, kHeight);
  p.background = picture;
  // A picture object over it, stretched to its rectangle, so that it can turn.
  ObjectRecord photo;
  photo.kind = 3;
  photo.name = "Photo";
  docwriter::PictureRecord small;
  small.encoding = docwriter::PixelEncoding::Jpeg;
  small.jpeg = PhotoJpeg(small.width, small.height);
  photo.rect = {40, 90, 40 + small.width, 90 + small.height};
  photo.slots[0] = small;
  photo.stretched = 1;
  p.objects = {
      Text("Caption", "A picture made when the demo was built", 40, 30, 24, Rgb(255, 255, 255)),
      photo,
      Hint("BackHint", "Back to the start", 380, Rgb(255, 255, 255)),
      Hint("NextHint", "On to moving pictures", 380, Rgb(255, 255, 255)),
      TipButton("Back", "Back", 40, 10, "BackHint", "The page before"),
      // Across the page, turned upright on the way, and back.
      ScriptButton("Move", "Move", 170, 95,
                   "MoveTo(\"Photo\", \"400,200,150\")\n"
                   "RotateImageTo(\"Photo\", \"0\")\n"
                   "MoveTo(\"Photo\", \"40,90,150\")"),
      ScriptButton("Turn", "Turn", 272, 95, "RotateImageRel(\"Photo\", \"30\")"),
      // The picture's file, beside the document, in the image pop-up.
      ScriptButton("View", "View", 375, 95, "ViewImage(\"<SrcDir>\\demo-photo.jpg\", \"CENTER\")"),
      TipButton("Next", "Next", 480, 9, "NextHint", "The next page"),
      SamplePlugin(),
  };
  // The picture burns away.
  p.transitionType = 13;
  p.transitionDuration = 1000;
  return p;
}

PageRecord Shapes() {
  PageRecord p;
  p.name = "Shapes";
  p.color = Rgb(245, 240, 225);
  ObjectRecord line = Box("Line", 6, {40, 380, 600, 381}, Rgb(60, 60, 60), Rgb(60, 60, 60));
  p.objects = {
      Text("Heading", "Shapes and text", 40, 30, 32, Rgb(40, 40, 40)),
      Box("Square", 2, {60, 110, 220, 270}, Rgb(200, 40, 40), Rgb(0, 0, 0)),
      Box("Circle", 7, {250, 110, 410, 270}, Rgb(40, 160, 60), Rgb(0, 0, 0)),
      Box("Wide", 7, {440, 140, 600, 240}, Rgb(40, 80, 200), Rgb(0, 0, 0)),
      line,
      Text("Footer", "The end of the demo.", 40, 300, 20, Rgb(80, 80, 80)),
      Hint("CloseHint", "Close the presentation", 390, Rgb(160, 30, 30)),
      Button("First", "Start again", 40, 7),
      TipButton("Close", "Close", 480, 6, "CloseHint", "Ends the demo"),
  };
  // Back to the start, the first page slides in from the left.
  p.transitionType = 8;
  p.transitionDuration = 600;
  return p;
}

// An animated GIF this tool writes: eight frames of a dot going round, each index a
// literal code of the LZW stream (a clear code before the table fills).
Bytes PaintGif() {
  const int w = 64, h = 64;
  Bytes b;
  auto add = [&b](std::initializer_list<int> bytes) {
    for (int v : bytes) b.push_back(static_cast<uint8_t>(v));
  };
  add({0, 0, 0, 0});  // the object's prefix before the file
  add({'G', 'I', 'F', '8', '9', 'a'});
  auto put16 = [&b](int v) {
    b.push_back(static_cast<uint8_t>(v & 0xFF));
    b.push_back(static_cast<uint8_t>(v >> 8));
  };
  put16(w);
  put16(h);
  add({0x81, 0, 0});  // a global table of 4 colours
  add({245, 240, 225, 250, 200, 40, 200, 40, 40, 40, 80, 200});
  add({'!', 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0});
  for (int f = 0; f < 8; ++f) {
    add({'!', 0xF9, 4, 0, 10, 0, 0, 0});
    b.push_back(',');
    put16(0);
    put16(0);
    put16(w);
    put16(h);
    b.push_back(0);
    b.push_back(2);  // minimum code size
    const double a = f * 3.14159265358979 / 4;
    const double cx = 32 + 20 * std::cos(a), cy = 32 + 20 * std::sin(a);
    Bytes codes;
    uint32_t acc = 0;
    int bits = 0, width = 3, next = 6;
    bool first = true;
    auto code = [&](int c) {
      acc |= static_cast<uint32_t>(c) << bits;
      for (bits += width; bits >= 8; bits -= 8, acc >>= 8) codes.push_back(static_cast<uint8_t>(acc & 0xFF));
    };
    auto after = [&] {
      if (!first) ++next;
      first = false;
      if (next >= (1 << width) && width < 12) ++width;
    };
    code(4);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        if (next >= 4095) {
          code(4);
          width = 3, next = 6, first = true;
        }
        const double d = std::hypot(x - cx, y - cy);
        code(d < 9 ? 1 : std::hypot(x - 32.0, y - 32.0) < 6 ? 3 : (d < 11 ? 2 : 0));
        after();
      }
    code(5);
    if (bits > 0) codes.push_back(static_cast<uint8_t>(acc & 0xFF));
    for (size_t i = 0; i < codes.size(); i += 255) {
      const size_t n = std::min<size_t>(255, codes.size() - i);
      b.push_back(static_cast<uint8_t>(n));
      b.insert(b.end(), codes.begin() + static_cast<std::ptrdiff_t>(i), codes.begin() + static_cast<std::ptrdiff_t>(i + n));
    }
    b.push_back(0);
  }
  b.push_back(';');
  return b;
}

// A wide picture for the panorama: the sunset three times over with its hills moving on.
std::vector<uint8_t> PaintPanorama(int& width, int& height) {
  const std::vector<uint8_t> one = PaintPicture();
  width = kWidth * 3;
  height = kHeight;
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int sx = (x * 7 / 3) % kWidth;
      const uint8_t* s = &one[(static_cast<size_t>(y) * kWidth + sx) * 3];
      uint8_t* d = &rgb[(static_cast<size_t>(y) * width + x) * 3];
      d[0] = s[0], d[1] = s[1], d[2] = s[2];
    }
  return rgb;
}

// A video: the clip the build makes beside the document, played and stopped by buttons.
PageRecord Video() {
  PageRecord p;
  p.name = "Video";
  p.color = Rgb(30, 30, 36);
  ObjectRecord video;
  video.kind = 12;
  video.name = "Clip";
  video.rect = {160, 90, 480, 330};
  video.text = "<SrcDir>\\demo-clip.avi";
  video.options = {0, 0, 0, 0, 1, 1000};  // stays at its end, loops, at its own speed
  p.objects = {
      Text("Heading", "A video made when the demo was built", 40, 30, 24, Rgb(255, 255, 255)),
      video,
      Button("Back", "Back", 40, 10),
      ScriptButton("Play", "Play", 170, 120, "VideoPlay(\"Clip\")"),
      ScriptButton("Stop", "Stop", 320, 120, "VideoStop(\"Clip\")"),
      Button("Next", "Next", 480, 9),
  };
  return p;
}

// Moving pictures: an animated GIF, a plasma effect and a panorama to drag round.
PageRecord Moving() {
  PageRecord p;
  p.name = "Moving";
  p.color = Rgb(245, 240, 225);
  ObjectRecord gif;
  gif.kind = 16;
  gif.name = "Spinner";
  gif.rect = {40, 90, 104, 154};
  gif.params = {8, 0, 0, 0, 0};   // frames
  gif.flags = {0, 1, 0};          // animated from the page's start
  gif.options = {1, 1, 0, 100, 0, 0};  // loops, its own transparency, full speed
  gif.gifTimerId = 20;
  gif.gif = PaintGif();
  ObjectRecord effect;
  effect.kind = 20;
  effect.name = "Plasma";
  effect.rect = {40, 180, 240, 330};
  effect.params = {0, 40, 0, 0, 0};  // plasma every 40 ms, rainbow
  effect.options = {0, 0, 200, 150, 0, 0};
  effect.colors = {Rgb(0, 0, 0), Rgb(255, 255, 255), Rgb(1, 2, 3)};
  effect.hoverAction = static_cast<int32_t>(Rgb(2, 3, 1));
  effect.clickAction = static_cast<int32_t>(Rgb(2, 1, 0));
  ObjectRecord pano;
  pano.kind = 18;
  pano.name = "Panorama";
  pano.rect = {280, 90, 600, 330};
  pano.text = "<SrcDir>\\demo-panorama.jpg";
  pano.params = {80, 0, 0, 0, 0};
  p.objects = {
      Text("Heading", "Moving pictures", 40, 30, 32, Rgb(40, 40, 40)),
      gif,
      effect,
      pano,
      Text("PanoHint", "Drag the panorama left and right", 280, 340, 16, Rgb(80, 80, 80)),
      Button("Back", "Back", 40, 10),
      Button("Next", "Next", 480, 9),
  };
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: zvr-demo OUTPUT.zvd\n");
    return 2;
  }
  docwriter::DocumentHeader header;
  header.title = "ZVR Player demo";
  header.caption = 0;
  header.minimizeBox = 1;
  header.pageWidth = kWidth;
  header.pageHeight = kHeight;
  header.profileSection = "ZVR Demo";
  // The pages lie on a backdrop over the whole screen.
  header.backdrop = 1;
  header.backdropColor = static_cast<int>(Rgb(16, 24, 40));
  docwriter::PageManagerRecord pages;
  pages.pages = {Welcome(), Picture(), Moving(), Video(), Shapes()};
  // The clock and the page's name: text objects named after the system variables they show.
  ObjectRecord clock = Text("CBK_Time24", "", 540, 6, 14, Rgb(255, 255, 255));
  clock.rect = {540, 6, 634, 26};
  ObjectRecord page = Text("CBK_PageName", "", 380, 6, 14, Rgb(255, 255, 255));
  page.rect = {380, 6, 530, 26};
  page.params[0] = 2;  // aligned right
  // A dark strip under them, so that they read on every page.
  ObjectRecord strip = Box("Strip", 2, {370, 4, 636, 28}, Rgb(24, 48, 96), Rgb(24, 48, 96));
  pages.masterLayer.objects = {strip, clock, page};
  Bytes doc = docwriter::WriteDocument(header, pages);
  std::ofstream out(argv[1], std::ios::binary);
  out.write(reinterpret_cast<const char*>(doc.data()), static_cast<std::streamsize>(doc.size()));
  if (!out) {
    std::fprintf(stderr, "zvr-demo: cannot write %s\n", argv[1]);
    return 1;
  }
  // The panorama's picture lies beside the document.
  std::string folder = argv[1];
  const size_t slash = folder.find_last_of('/');
  folder = slash == std::string::npos ? std::string(".") : folder.substr(0, slash);
  int pw = 0, ph = 0;
  const std::vector<uint8_t> wide = PaintPanorama(pw, ph);
  const Bytes jpeg = EncodeJpeg(wide, pw, ph);
  std::ofstream pano(folder + "/demo-panorama.jpg", std::ios::binary);
  pano.write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
  if (!pano) {
    std::fprintf(stderr, "zvr-demo: cannot write the panorama beside %s\n", argv[1]);
    return 1;
  }
  // So is the picture that the image pop-up shows.
  int sw = 0, sh = 0;
  const Bytes photo = PhotoJpeg(sw, sh);
  std::ofstream photoFile(folder + "/demo-photo.jpg", std::ios::binary);
  photoFile.write(reinterpret_cast<const char*>(photo.data()), static_cast<std::streamsize>(photo.size()));
  if (!photoFile) {
    std::fprintf(stderr, "zvr-demo: cannot write the photo beside %s\n", argv[1]);
    return 1;
  }
  return 0;
}
