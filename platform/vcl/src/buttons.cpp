#include "vcl/buttons.h"

#include <algorithm>

#include "stdctrls_internal.h"
#include "vcl/typinfo.h"

// ---- TSpeedButton ----

TSpeedButton::TSpeedButton(TComponent* owner) : TGraphicControl(owner), glyph_(std::make_unique<TBitmap>())
{
    SetBounds(0, 0, 23, 22);
}

TSpeedButton::~TSpeedButton() = default;

void TSpeedButton::SetGlyph(TBitmap* glyph)
{
    if (glyph)
        glyph_->Assign(glyph);
    else
        glyph_ = std::make_unique<TBitmap>();
    Invalidate();
}

void TSpeedButton::SetNumGlyphs(int count)
{
    numGlyphs_ = std::clamp(count, 1, 4);
    Invalidate();
}

void TSpeedButton::SetFlat(bool on)
{
    flat_ = on;
    Invalidate();
}

void TSpeedButton::SetMargin(int margin)
{
    margin_ = margin;
    Invalidate();
}

void TSpeedButton::SetSpacing(int spacing)
{
    spacing_ = spacing;
    Invalidate();
}

void TSpeedButton::SetLayout(TButtonLayout layout)
{
    layout_ = layout;
    Invalidate();
}

void TSpeedButton::SetCaption(const String& caption)
{
    TGraphicControl::SetCaption(caption);
    Invalidate();
}

void TSpeedButton::SetGroupIndex(int index)
{
    groupIndex_ = index;
    if (index == 0)
        down_ = false;
    Invalidate();
}

void TSpeedButton::SetDown(bool on)
{
    if (groupIndex_ == 0)
        on = false;
    if (on == down_)
        return;
    // The down button of a group stays down unless the group may be all up.
    if (down_ && !allowAllUp_)
        return;
    down_ = on;
    if (on && Parent())
        for (int i = 0; i < Parent()->ControlCount(); ++i)
            if (auto* other = dynamic_cast<TSpeedButton*>(Parent()->Controls(i));
                other && other != this && other->groupIndex_ == groupIndex_ && other->down_) {
                other->down_ = false;
                other->Invalidate();
            }
    Invalidate();
}

void TSpeedButton::MouseClick()
{
    if (groupIndex_ != 0)
        SetDown(!down_);
    Click();
}

void TSpeedButton::WndProc(TMessage& message)
{
    switch (message.Msg) {
    case CM_MOUSEENTER:
        // A disabled button takes no notice of the mouse.
        if (!EnabledInParents() || mouseIn_)
            return;
        mouseIn_ = true;
        Invalidate();
        TGraphicControl::WndProc(message);
        return;
    case CM_MOUSELEAVE:
        if (!mouseIn_)
            return;
        mouseIn_ = false;
        Invalidate();
        TGraphicControl::WndProc(message);
        return;
    default: TGraphicControl::WndProc(message);
    }
}

void TSpeedButton::Paint()
{
    TCanvas* c = Canvas();
    vcl::detail::PrepareCanvas(c, this);
    bool enabled = EnabledInParents();
    bool framed = !flat_ || down_ || (mouseIn_ && enabled);
    if (framed) {
        c->FillRect(::Rect(0, 0, Width(), Height()));
        c->Brush()->SetColor(down_ ? clBtnShadow : clBtnHighlight);
        c->FrameRect(::Rect(0, 0, Width(), Height()));
    }
    int gw = glyph_->Empty() ? 0 : glyph_->Width() / numGlyphs_;
    int gh = glyph_->Empty() ? 0 : glyph_->Height();
    String text = vcl::detail::StripAccelChars(Caption());
    int tw = text.empty() ? 0 : c->TextWidth(text);
    int th = c->TextHeight(text);
    int gap = (gw > 0 && tw > 0) ? spacing_ : 0;
    int total = gw + gap + tw;
    int x = margin_ >= 0 ? margin_ : (Width() - total) / 2;
    int glyphX = layout_ == blGlyphRight ? x + tw + gap : x;
    int textX = layout_ == blGlyphRight ? x : x + gw + gap;
    if (gw > 0)
        c->Draw(glyphX, (Height() - gh) / 2, glyph_.get());
    if (tw > 0) {
        c->Brush()->SetStyle(bsClear);
        if (!enabled)
            c->Font()->SetColor(clGrayText);
        c->TextOut(textX, (Height() - th) / 2, text);
    }
}

// ---- TBitBtn ----

TBitBtn::TBitBtn(TComponent* owner) : TButton(owner), glyph_(std::make_unique<TBitmap>()) {}

TBitBtn::~TBitBtn() = default;

void TBitBtn::SetGlyph(TBitmap* glyph)
{
    if (glyph)
        glyph_->Assign(glyph);
    else
        glyph_ = std::make_unique<TBitmap>();
}

void TBitBtn::SetNumGlyphs(int count) { numGlyphs_ = std::clamp(count, 1, 4); }

void TBitBtn::SetKind(TBitBtnKind kind)
{
    struct KindInfo {
        TBitBtnKind kind;
        const char* caption;
        TModalResult result;
    };
    static const KindInfo kinds[] = {{bkOK, "OK", mrOk},          {bkCancel, "Cancel", mrCancel},
                                     {bkHelp, "&Help", mrNone},    {bkYes, "&Yes", mrYes},
                                     {bkNo, "&No", mrNo},          {bkClose, "&Close", mrNone},
                                     {bkAbort, "Abort", mrAbort},  {bkRetry, "&Retry", mrRetry},
                                     {bkIgnore, "&Ignore", mrIgnore}, {bkAll, "&All", mrAll}};
    kind_ = kind;
    for (const KindInfo& k : kinds)
        if (k.kind == kind) {
            SetCaption(k.caption);
            SetModalResult(k.result);
            SetDefault(kind == bkOK || kind == bkYes);
            SetCancel(kind == bkCancel || kind == bkNo);
        }
}

void TBitBtn::Click()
{
    if (kind_ == bkClose)
        if (TCustomForm* form = GetParentForm(this)) {
            form->Close();
            return;
        }
    TButton::Click();
}

// ---- published properties ----

namespace {
const TEnumIdents kLayoutIdents = {{"blGlyphLeft", blGlyphLeft},
                                   {"blGlyphRight", blGlyphRight},
                                   {"blGlyphTop", blGlyphTop},
                                   {"blGlyphBottom", blGlyphBottom}};

struct ButtonsPublished {
    ButtonsPublished()
    {
        TPublisher<TSpeedButton>("TSpeedButton")
            .Text("Caption", &TControl::Caption, &TSpeedButton::SetCaption)
            .Object("Glyph", &TSpeedButton::Glyph)
            .Int("NumGlyphs", &TSpeedButton::NumGlyphs, &TSpeedButton::SetNumGlyphs)
            .Bool("Flat", &TSpeedButton::Flat, &TSpeedButton::SetFlat)
            .Int("Margin", &TSpeedButton::Margin, &TSpeedButton::SetMargin)
            .Int("Spacing", &TSpeedButton::Spacing, &TSpeedButton::SetSpacing)
            .Enum("Layout", &TSpeedButton::Layout, &TSpeedButton::SetLayout, kLayoutIdents)
            .Int("GroupIndex", &TSpeedButton::GroupIndex, &TSpeedButton::SetGroupIndex)
            .Bool("Down", &TSpeedButton::Down, &TSpeedButton::SetDown)
            .Bool("AllowAllUp", &TSpeedButton::AllowAllUp, &TSpeedButton::SetAllowAllUp);
        TPublisher<TBitBtn>("TBitBtn")
            .Object("Glyph", &TBitBtn::Glyph)
            .Int("NumGlyphs", &TBitBtn::NumGlyphs, &TBitBtn::SetNumGlyphs)
            .Int("Margin", &TBitBtn::Margin, &TBitBtn::SetMargin)
            .Int("Spacing", &TBitBtn::Spacing, &TBitBtn::SetSpacing)
            .Enum("Layout", &TBitBtn::Layout, &TBitBtn::SetLayout, kLayoutIdents)
            .Enum("Kind", &TBitBtn::Kind, &TBitBtn::SetKind,
                  {{"bkCustom", bkCustom}, {"bkOK", bkOK}, {"bkCancel", bkCancel}, {"bkHelp", bkHelp},
                   {"bkYes", bkYes}, {"bkNo", bkNo}, {"bkClose", bkClose}, {"bkAbort", bkAbort},
                   {"bkRetry", bkRetry}, {"bkIgnore", bkIgnore}, {"bkAll", bkAll}});
    }
} buttonsPublished;
}  // namespace
