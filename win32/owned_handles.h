// Holders of what the Win32 API hands out and wants back: GDI objects, device
// contexts, window classes and COM interfaces. Each frees what it holds when
// it goes and cannot be copied, only moved, as platform::File in the core.
#pragma once

#include <windows.h>

#include <string>
#include <utility>

// A font, brush or bitmap this program created; DeleteObject frees it.
template <typename Handle>
class GdiObject {
 public:
  GdiObject() = default;
  explicit GdiObject(Handle handle) : handle_(handle) {}
  GdiObject(GdiObject&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  GdiObject& operator=(GdiObject&& other) noexcept {
    if (this != &other) {
      Free();
      handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
  }
  GdiObject(const GdiObject&) = delete;
  GdiObject& operator=(const GdiObject&) = delete;
  ~GdiObject() { Free(); }

  Handle get() const { return handle_; }

 private:
  void Free() {
    if (handle_ != nullptr) DeleteObject(handle_);
    handle_ = nullptr;
  }

  Handle handle_ = nullptr;
};

// The device context of a window (or of the screen, for no window), from
// GetDC and given back with ReleaseDC.
class WindowDc {
 public:
  explicit WindowDc(HWND window) : window_(window), dc_(GetDC(window)) {}
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;
  ~WindowDc() {
    if (dc_ != nullptr) ReleaseDC(window_, dc_);
  }

  HDC get() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
};

// The device context of one WM_PAINT, from BeginPaint to EndPaint.
class PaintDc {
 public:
  explicit PaintDc(HWND window) : window_(window), dc_(BeginPaint(window, &paint_)) {}
  PaintDc(const PaintDc&) = delete;
  PaintDc& operator=(const PaintDc&) = delete;
  ~PaintDc() { EndPaint(window_, &paint_); }

  HDC get() const { return dc_; }

 private:
  HWND window_;
  PAINTSTRUCT paint_{};
  HDC dc_;
};

// An object selected into a device context for a while; the one it replaced
// goes back in when this goes.
class SelectedObject {
 public:
  SelectedObject(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
  SelectedObject(const SelectedObject&) = delete;
  SelectedObject& operator=(const SelectedObject&) = delete;
  ~SelectedObject() { SelectObject(dc_, previous_); }

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

// A window class of this program, registered while this holds it. A class
// that was registered already (or could not be) is not held.
class WindowClass {
 public:
  explicit WindowClass(const WNDCLASSEXA& description) {
    if (RegisterClassExA(&description) != 0) {
      name_ = description.lpszClassName;
      instance_ = description.hInstance;
    }
  }
  WindowClass(WindowClass&& other) noexcept
      : name_(std::move(other.name_)), instance_(std::exchange(other.instance_, nullptr)) {
    other.name_.clear();
  }
  WindowClass& operator=(WindowClass&&) = delete;
  WindowClass(const WindowClass&) = delete;
  WindowClass& operator=(const WindowClass&) = delete;
  ~WindowClass() {
    if (!name_.empty()) UnregisterClassA(name_.c_str(), instance_);
  }

 private:
  std::string name_;
  HINSTANCE instance_ = nullptr;
};

// A COM interface pointer, released when this goes. Receive() gives the
// place a function that hands out an interface writes it to.
template <typename Interface>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(ComPtr&& other) noexcept : pointer_(std::exchange(other.pointer_, nullptr)) {}
  ComPtr& operator=(ComPtr&& other) noexcept {
    if (this != &other) {
      Free();
      pointer_ = std::exchange(other.pointer_, nullptr);
    }
    return *this;
  }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ~ComPtr() { Free(); }

  Interface* get() const { return pointer_; }
  Interface* operator->() const { return pointer_; }
  Interface** Receive() {
    Free();
    return &pointer_;
  }

 private:
  void Free() {
    if (pointer_ != nullptr) pointer_->Release();
    pointer_ = nullptr;
  }

  Interface* pointer_ = nullptr;
};
