// The host of one plug-in object: loads the plug-in's shared object, reads its
// description, lets it make its object, and passes set-up values, drawing, the mouse and
// script data to the object's operations, or to the exports of the same names when the
// plug-in makes no object.
#pragma once

#include <string>

#include "document/ObjectHelpers.h"
#include "media/PluginApi.h"
#include "platform/services/SharedLibrary.h"

class CPluginHost final : public IPluginHost {
 public:
  CPluginHost() = default;
  ~CPluginHost() override;
  CPluginHost(const CPluginHost&) = delete;
  CPluginHost& operator=(const CPluginHost&) = delete;

  // Loads the plug-in named by fileName (a Windows path), trying it as given when it
  // names a folder (else folder\name), then folder\name and folder\Plugins\name with its
  // last part. Only files inside folder load. TRUE when one did.
  BOOL Load(const std::string& fileName, const std::string& folder);
  // The name drawn after "Can't find " while nothing is loaded.
  void SetDllPath(const std::string& path) { m_strDllPath = path; }

  BOOL IsLoaded() const override { return m_bLoaded ? TRUE : FALSE; }
  std::string GetDllPath() const override { return m_strDllPath; }
  void Draw(HDC hdc, int left, int top, int width, int height) override;
  int GetCaptureMouse() const override { return m_nCaptureMouse; }
  void MouseDown(int x, int y) override;
  void MouseUp(int x, int y) override;
  void MouseMove(int x, int y) override;
  void RMouseDown(int x, int y) override;
  void RMouseUp(int x, int y) override;
  void SetData(int value) override;
  int GetData() override;
  void SetFile(const std::string& text) override;
  std::string GetFile() override;
  void CallExport(const std::string& name) override;

  void SetString(const std::string& text);
  void SetIntString(const std::string& text);
  void SetParentWindow(HWND parent);
  // Object only.
  void SetImage1(const BYTE* bits, int width, int height);
  void SetImage2(const BYTE* bits, int width, int height);
  void SetImage3(const BYTE* bits, int width, int height);
  void SetPlacement(int width, int height, int left, int top, int zero1, int zero2);
  void FinishSetup(int value);
  std::string GetName();
  void SetTargetRect(const RECT* rect);
  // Export only.
  void SetPath(const std::string& folder);

  int GetType() const { return m_nType; }
  const std::string& GetInfo() const { return m_strInfo; }
  const std::string& GetCopyright() const { return m_strCopyright; }
  const std::string& GetShortInfo() const { return m_strShortInfo; }
  // The Unix path of the loaded file; empty when none loaded.
  const std::string& GetLoadedPath() const { return m_module.Path(); }
  BOOL HasObject() const { return m_pObject != nullptr ? TRUE : FALSE; }

 private:
  void Unload();
  void* Export(const char* name) const;
  void CallPoint(void (*ZvrPluginOps::*slot)(ZvrPluginObject*, int, int), const char* name, int x, int y);
  void CallText(void (*ZvrPluginOps::*slot)(ZvrPluginObject*, const char*), const char* name,
                const std::string& text);
  void CallImage(void (*ZvrPluginOps::*slot)(ZvrPluginObject*, const unsigned char*, int, int), const BYTE* bits,
                 int width, int height);

  using SetPathFn = void (*)(const char*);
  SetPathFn m_pfnSetPath = nullptr;
  platform::SharedLibrary m_module;
  int m_bLoaded = 0;
  ZvrPluginObject* m_pObject = nullptr;
  int m_nType = -1;
  std::string m_strInfo = "Unknown Interface";
  std::string m_strCopyright = "Unknown Copyright";
  std::string m_strShortInfo = "Unknown";
  int m_nCaptureMouse = 0;
  std::string m_strDllPath;
};
