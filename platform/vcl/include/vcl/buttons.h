// Speed buttons and bitmap buttons: buttons that show a glyph, a bitmap holding NumGlyphs images
// side by side (up, disabled, pressed, down).
#pragma once

#include <memory>

#include "vcl/stdctrls.h"

enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

// A button without a window of its own, clicked by a press and release on it (the messages go to
// it through Perform, or UserClick). With a GroupIndex it stays down when clicked and releases
// the other buttons of its group on the same parent; AllowAllUp lets a click release it again.
class TSpeedButton : public TGraphicControl {
    KYV_CLASS(TSpeedButton, TGraphicControl)
public:
    explicit TSpeedButton(TComponent* owner);
    ~TSpeedButton() override;

    TBitmap* Glyph() const { return glyph_.get(); }
    // Copies the bitmap.
    void SetGlyph(TBitmap* glyph);
    int NumGlyphs() const { return numGlyphs_; }
    void SetNumGlyphs(int count);
    bool Flat() const { return flat_; }
    void SetFlat(bool on);
    // Pixels between the edge and the glyph; -1 centres glyph and caption.
    int Margin() const { return margin_; }
    void SetMargin(int margin);
    int Spacing() const { return spacing_; }
    void SetSpacing(int spacing);
    TButtonLayout Layout() const { return layout_; }
    void SetLayout(TButtonLayout layout);
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int index);
    bool Down() const { return down_; }
    void SetDown(bool on);
    bool AllowAllUp() const { return allowAllUp_; }
    void SetAllowAllUp(bool on) { allowAllUp_ = on; }
    void SetCaption(const String& caption) override;
    // The mouse is over the button (between CM_MOUSEENTER and CM_MOUSELEAVE).
    bool MouseInControl() const { return mouseIn_; }

protected:
    void WndProc(TMessage& message) override;
    void MouseClick() override;
    void Paint() override;

private:
    std::unique_ptr<TBitmap> glyph_;
    int numGlyphs_ = 1;
    bool flat_ = false;
    int margin_ = -1;
    int spacing_ = 4;
    TButtonLayout layout_ = blGlyphLeft;
    int groupIndex_ = 0;
    bool down_ = false;
    bool allowAllUp_ = false;
    bool mouseIn_ = false;
};

enum TBitBtnKind { bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll };

class TBitBtn : public TButton {
    KYV_CLASS(TBitBtn, TButton)
public:
    explicit TBitBtn(TComponent* owner);
    ~TBitBtn() override;

    TBitmap* Glyph() const { return glyph_.get(); }
    void SetGlyph(TBitmap* glyph);
    int NumGlyphs() const { return numGlyphs_; }
    void SetNumGlyphs(int count);
    int Margin() const { return margin_; }
    void SetMargin(int margin) { margin_ = margin; }
    int Spacing() const { return spacing_; }
    void SetSpacing(int spacing) { spacing_ = spacing; }
    TButtonLayout Layout() const { return layout_; }
    void SetLayout(TButtonLayout layout) { layout_ = layout; }
    // A standard kind sets the caption, the modal result and Default (OK, Yes) or Cancel
    // (Cancel, No); a close button closes its form instead of firing OnClick.
    TBitBtnKind Kind() const { return kind_; }
    void SetKind(TBitBtnKind kind);
    void Click() override;

private:
    std::unique_ptr<TBitmap> glyph_;
    int numGlyphs_ = 1;
    int margin_ = -1;
    int spacing_ = 4;
    TButtonLayout layout_ = blGlyphLeft;
    TBitBtnKind kind_ = bkCustom;
};
