// ToastManager: shows toasts, short messages in a band across the upper screen (60% of the
// width, 75% to 85% of the height) drawn over everything in a canvas of their own. The
// canvas is made on demand in the current scene and made again after a scene load; several
// toasts at once share the band, one over the other (there is no queue).
//
//   ToastManager::NewToast("No video available");
//
// The look comes from the asset named "ToastData", loaded once. Without it an error is
// logged and nothing shows.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/ui/ui_canvas.h"
#include "game/tech/toast.h"
#include "game/tech/toast_data.h"

namespace ql::KestrelPackages::Tech::UI {

class ToastManager {
 public:
  // The new toast, or null when the data is missing (or there is no world).
  static Toast* NewToast(const std::string& message);

  // The loaded data, loading it on first use; null (with an error) when missing.
  static std::shared_ptr<ToastData> GetToastData();
  // The live toast canvas, made when there is none.
  static UiCanvas* GetCanvas();
  static void SetCanvas(UiCanvas* canvas) { s_Canvas = canvas; }
  // Live toasts, oldest first (a toast leaves when its fade-out ends).
  static std::vector<Toast*> Toasts();
  static void SetToasts(std::vector<Toast*> toasts);

  // Forgets the loaded data, the canvas and the toasts (data reloads, tests).
  static void Forget();

 private:
  static Toast& SetupToast(UiCanvas& canvas, const std::string& message, const ToastData& data);
  static UiCanvas& SetupCanvas(int orderInLayer);

  static inline Ref<UiCanvas> s_Canvas;
  static inline std::vector<Ref<Toast>> s_Toasts;
  static inline std::shared_ptr<ToastData> s_ToastData;
};

}  // namespace ql::KestrelPackages::Tech::UI
