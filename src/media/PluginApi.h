/* The interface between the player and an object plug-in: a shared object that a
   presentation brings along for its plug-in objects.

   Every export is optional and has C linkage:
     int GetType(void);  const char* GetInfo(void);  const char* Copyright(void);
     const char* GetShortInfo(void);  void SetPath(const char* folder);
     ZvrPluginObject* CreateObject(void);  int CaptureMouse(void);
   and, used only when CreateObject is missing or gives no object, exports named like
   the object's operations below (without the object argument). Any export without
   arguments can be called by name from a script.

   An object's first word points to its table of operations, called in slot order with
   the object first. Texts are Windows-1252, zero-terminated, copied by the player at
   once and never freed by it; a null text reads as empty. Mouse points are relative to
   the object's top-left corner; the drawing rectangle is in page coordinates.

   Plug-ins draw with the player's drawing calls under their Windows names, which the
   player's executable exports (platform/win32/Gdi.h declares them, with
   InvalidateRect and GetClientRect in platform/win32/Window.h). */
#ifndef ZVR_MEDIA_PLUGIN_API_H
#define ZVR_MEDIA_PLUGIN_API_H

#ifdef __cplusplus
extern "C" {
#endif

/* The player's device-context and window handles. */
struct HDC__;
struct HWND__;
typedef struct HDC__* ZvrPluginDC;
typedef struct HWND__* ZvrPluginWindow;

typedef struct ZvrPluginRect {
  int left, top, right, bottom;
} ZvrPluginRect;

typedef struct ZvrPluginObject ZvrPluginObject;

typedef struct ZvrPluginOps {
  void (*Unused0)(ZvrPluginObject*);
  void (*SetString)(ZvrPluginObject*, const char* text);
  void (*Unused2)(ZvrPluginObject*);
  void (*SetIntString)(ZvrPluginObject*, const char* text);
  void (*SetData)(ZvrPluginObject*, int value);
  int (*GetData)(ZvrPluginObject*);
  void (*SetParentWindow)(ZvrPluginObject*, ZvrPluginWindow parent);
  void (*Draw)(ZvrPluginObject*, ZvrPluginDC dc, int left, int top, int width, int height);
  void (*FinishSetup)(ZvrPluginObject*, int zero);
  void (*SetPlacement)(ZvrPluginObject*, int width, int height, int left, int top, int zero1, int zero2);
  /* Pictures: rows of 3-byte pixels as the page holds them; null, 0, 0 when none. */
  void (*SetImage3)(ZvrPluginObject*, const unsigned char* bits, int width, int height);
  void (*SetImage2)(ZvrPluginObject*, const unsigned char* bits, int width, int height);
  void (*SetImage1)(ZvrPluginObject*, const unsigned char* bits, int width, int height);
  void (*Unused13)(ZvrPluginObject*);
  void (*MouseMove)(ZvrPluginObject*, int x, int y);
  void (*MouseUp)(ZvrPluginObject*, int x, int y);
  void (*MouseDown)(ZvrPluginObject*, int x, int y);
  void (*Unused17)(ZvrPluginObject*);
  void (*Unused18)(ZvrPluginObject*);
  int (*CaptureMouse)(ZvrPluginObject*);
  void (*Unused20)(ZvrPluginObject*);
  /* Called with 1: the object deletes itself. */
  void (*Delete)(ZvrPluginObject*, int free);
  const char* (*GetFile)(ZvrPluginObject*);
  void (*SetFile)(ZvrPluginObject*, const char* text);
  void (*RMouseUp)(ZvrPluginObject*, int x, int y);
  void (*RMouseDown)(ZvrPluginObject*, int x, int y);
  /* The name of a page object whose rectangle the plug-in wants, or empty. */
  const char* (*GetName)(ZvrPluginObject*);
  /* That object's rectangle, kept current by the player while the document is open. */
  void (*SetTargetRect)(ZvrPluginObject*, const ZvrPluginRect* rect);
} ZvrPluginOps;

struct ZvrPluginObject {
  const ZvrPluginOps* ops;
};

#ifdef __cplusplus
}
#endif

#endif
