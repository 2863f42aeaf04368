// UiTextField: a one-line text the player types into. A click focuses it (the keyboard
// comes up through the interface service's text input hook); typed text arrives as UTF-8
// (SDL text input events) and is filtered by the content type: any text, integers
// (digits, one leading minus) or decimals (also one point). Text set from code passes the
// same filter. Listeners: every change, and the end of an edit (Enter, a press elsewhere,
// losing focus). The label shows the text; the placeholder shows while it is empty.
#pragma once

#include <string>

#include "engine/core/callback_list.h"
#include "engine/ui/text_label.h"

namespace ql {

enum class TextContent { Any, Integer, Decimal };
template <>
struct EnumNames<TextContent> {
  static constexpr std::pair<TextContent, const char*> kEntries[] = {
      {TextContent::Any, "Any"}, {TextContent::Integer, "Integer"}, {TextContent::Decimal, "Decimal"}};
};

enum class UiKey { Backspace, Delete, Left, Right, Home, End, Enter, Escape };

class UiTextField : public UiWidget {
 public:
  std::string text;
  TextContent contentType = TextContent::Any;
  int characterLimit = 0;  // 0: none
  Ref<TextLabel> textLabel;
  Ref<UiGraphic> placeholder;
  Color caretColor{0.1f, 0.1f, 0.1f, 1};
  CallbackList<const std::string&> onValueChanged;
  CallbackList<const std::string&> onEndEdit;

  static void DeclareFields(FieldList<UiTextField>& f);

  const std::string& Text() const { return text; }
  // Filters through the content type, then notifies when the text changed.
  void SetText(std::string_view value);
  void SetTextWithoutNotify(std::string_view value);
  bool IsFocused() const { return focused_; }
  void Focus();
  // Ends the edit: notifies end-edit listeners and gives up the keyboard.
  void EndEdit();

  // Typing (the interface service routes keyboard input to the focused field).
  void InsertText(std::string_view utf8);
  void PressKey(UiKey key);
  int Caret() const { return caret_; }

  void UiLayout(UiSystem&) override;
  void UiDraw(UiDrawContext&) override;
  void UiClick(UiSystem&, const UiPointerEvent&) override;
  void OnDisable() override;

 private:
  friend class UiSystem;
  std::u32string Filtered(std::u32string_view input, std::u32string current, int& caret) const;
  void Replace(std::u32string next, int caret, bool notify);

  bool focused_ = false;
  int caret_ = 0;
};

}  // namespace ql
