#include "vcl/graphics.h"

#include <cmath>
#include <cstdlib>

#include "win/process.h"

namespace {

struct ColorIdent {
    TColor value;
    const char* name;
};

const ColorIdent kColors[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"},
    {clSkyBlue, "clSkyBlue"},
    {clCream, "clCream"},
    {clMedGray, "clMedGray"},
    {clNone, "clNone"},
    {clDefault, "clDefault"},
    {clScrollBar, "clScrollBar"},
    {clBackground, "clBackground"},
    {clActiveCaption, "clActiveCaption"},
    {clInactiveCaption, "clInactiveCaption"},
    {clMenu, "clMenu"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clMenuText, "clMenuText"},
    {clWindowText, "clWindowText"},
    {clCaptionText, "clCaptionText"},
    {clActiveBorder, "clActiveBorder"},
    {clInactiveBorder, "clInactiveBorder"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clBtnFace, "clBtnFace"},
    {clBtnShadow, "clBtnShadow"},
    {clGrayText, "clGrayText"},
    {clBtnText, "clBtnText"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clBtnHighlight, "clBtnHighlight"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clInfoText, "clInfoText"},
    {clInfoBk, "clInfoBk"},
    {clHotLight, "clHotLight"},
    {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"},
    {clMenuHighlight, "clMenuHighlight"},
    {clMenuBar, "clMenuBar"},
};

int MulDivRound(int a, int b, int c)
{
    long long n = static_cast<long long>(a) * b;
    long long q = (std::llabs(n) + c / 2) / c;
    return static_cast<int>(n < 0 ? -q : q);
}

TFontSnapshot Snapshot(const TFont& f)
{
    return TFontSnapshot{f.Name(), f.Height(), f.Color(), f.Style(), f.Charset()};
}

// Width of one character in tenths of the font's pixel height.
int CharTenths(char16_t c)
{
    switch (c) {
    case u'i': case u'l': case u'j': case u'I': case u'.': case u',': case u';': case u':': case u'\'':
    case u'!': case u'|': case u'`':
        return 3;
    case u'f': case u't': case u'r': case u'(': case u')': case u'[': case u']': case u'-': case u' ':
    case u'/': case u'\\':
        return 4;
    case u'm': case u'w': case u'M': case u'W':
        return 9;
    default: break;
    }
    if (c >= u'A' && c <= u'Z')
        return 7;
    if (c >= u'0' && c <= u'9')
        return 6;
    if (c >= 0xC0 && c <= 0x17F)
        return 6;
    return 6;
}

}  // namespace

TColor ColorToRGB(TColor color)
{
    if ((static_cast<std::uint32_t>(color) & 0xFF000000u) == 0xFF000000u)
        return static_cast<TColor>(GetSysColor(color & 0xFF));
    return color;
}

bool IdentToColor(const String& ident, TColor& color)
{
    for (const ColorIdent& c : kColors)
        if (SameText(c.name, ident)) {
            color = c.value;
            return true;
        }
    return false;
}

String ColorToString(TColor color)
{
    for (const ColorIdent& c : kColors)
        if (c.value == color)
            return c.name;
    return "$" + IntToHex(static_cast<std::uint32_t>(color), 8);
}

TColor StringToColor(const String& text)
{
    TColor c;
    if (IdentToColor(Trim(text), c))
        return c;
    return static_cast<TColor>(StrToInt(text));
}

// ---- TFont, TBrush, TPen ----

void TFont::Changed()
{
    if (OnChange)
        OnChange(this);
}

void TFont::SetName(const String& name)
{
    name_ = name;
    Changed();
}

int TFont::Size() const { return -MulDivRound(height_, 72, 96); }

void TFont::SetSize(int points)
{
    height_ = -MulDivRound(points, 96, 72);
    Changed();
}

void TFont::SetHeight(int pixels)
{
    height_ = pixels;
    Changed();
}

void TFont::SetColor(TColor color)
{
    color_ = color;
    Changed();
}

void TFont::SetStyle(TFontStyles style)
{
    style_ = style;
    Changed();
}

void TFont::SetCharset(int charset)
{
    charset_ = charset;
    Changed();
}

void TFont::Assign(TPersistent* source)
{
    if (auto* f = dynamic_cast<TFont*>(source)) {
        name_ = f->name_;
        height_ = f->height_;
        color_ = f->color_;
        style_ = f->style_;
        charset_ = f->charset_;
        Changed();
        return;
    }
    TPersistent::Assign(source);
}

bool TFont::operator==(const TFont& o) const
{
    return name_ == o.name_ && height_ == o.height_ && color_ == o.color_ && style_ == o.style_ &&
           charset_ == o.charset_;
}

void TBrush::Assign(TPersistent* source)
{
    if (auto* b = dynamic_cast<TBrush*>(source)) {
        color_ = b->color_;
        style_ = b->style_;
        return;
    }
    TPersistent::Assign(source);
}

void TPen::Assign(TPersistent* source)
{
    if (auto* p = dynamic_cast<TPen*>(source)) {
        color_ = p->color_;
        width_ = p->width_;
        style_ = p->style_;
        return;
    }
    TPersistent::Assign(source);
}

// ---- text metrics ----

int TextWidthOf(const TFont& font, const String& text)
{
    int px = std::abs(font.Height());
    long tenths = 0;
    for (char16_t c : Wide(text))
        tenths += CharTenths(c);
    double w = static_cast<double>(tenths) * px / 10.0;
    if (font.Bold())
        w *= 1.1;
    return static_cast<int>(std::lround(w));
}

int TextHeightOf(const TFont& font) { return static_cast<int>(std::lround(std::abs(font.Height()) * 1.2)); }

// ---- TCanvas ----

// A canvas stands for a device context and a bitmap for a bitmap handle: the process's GDI objects.
TCanvas::TCanvas() : font_(std::make_unique<TFont>()), brush_(std::make_unique<TBrush>()), pen_(std::make_unique<TPen>())
{
    win::GdiObjectCreated();
}

TCanvas::~TCanvas() { win::GdiObjectDeleted(); }

HDC TCanvas::Handle() { return reinterpret_cast<HDC>(this); }

TCanvas* TCanvas::FromHandle(HDC dc) { return reinterpret_cast<TCanvas*>(dc); }

TCanvasOp TCanvas::Current(TCanvasOp::Kind kind) const
{
    TCanvasOp op;
    op.kind = kind;
    op.brushColor = brush_->Color();
    op.brushStyle = brush_->Style();
    op.penColor = pen_->Color();
    op.penWidth = pen_->Width();
    op.penStyle = pen_->Style();
    op.font = Snapshot(*font_);
    return op;
}

void TCanvas::Record(TCanvasOp op) { ops_.push_back(std::move(op)); }

void TCanvas::FillRect(const TRect& rect)
{
    TCanvasOp op = Current(TCanvasOp::FillRect);
    op.rect = rect;
    Record(std::move(op));
}

void TCanvas::Rectangle(const TRect& rect)
{
    TCanvasOp op = Current(TCanvasOp::Rectangle);
    op.rect = rect;
    Record(std::move(op));
}

void TCanvas::FrameRect(const TRect& rect)
{
    TCanvasOp op = Current(TCanvasOp::FrameRect);
    op.rect = rect;
    Record(std::move(op));
}

void TCanvas::Ellipse(const TRect& rect)
{
    TCanvasOp op = Current(TCanvasOp::Ellipse);
    op.rect = rect;
    Record(std::move(op));
}

void TCanvas::Polygon(const std::vector<TPoint>& points)
{
    TCanvasOp op = Current(TCanvasOp::Polygon);
    op.points = points;
    Record(std::move(op));
}

void TCanvas::Polyline(const std::vector<TPoint>& points)
{
    TCanvasOp op = Current(TCanvasOp::Polyline);
    op.points = points;
    Record(std::move(op));
}

void TCanvas::LineTo(int x, int y)
{
    TCanvasOp op = Current(TCanvasOp::Line);
    op.points = {penPos_, {x, y}};
    Record(std::move(op));
    penPos_ = {x, y};
}

void TCanvas::TextOut(int x, int y, const String& text)
{
    TCanvasOp op = Current(TCanvasOp::TextOut);
    op.rect = ::Rect(x, y, x + TextWidth(text), y + TextHeight(text));
    op.text = text;
    Record(std::move(op));
    penPos_ = {x + TextWidth(text), y};
}

void TCanvas::TextRect(const TRect& rect, int x, int y, const String& text)
{
    if (brush_->Style() != bsClear)
        FillRect(rect);
    TCanvasOp op = Current(TCanvasOp::TextOut);
    op.rect = ::Rect(x, y, std::min(rect.Right, x + TextWidth(text)), std::min(rect.Bottom, y + TextHeight(text)));
    op.text = text;
    Record(std::move(op));
}

void TCanvas::Draw(int x, int y, const TGraphic* graphic)
{
    if (!graphic)
        return;
    TCanvasOp op = Current(TCanvasOp::Draw);
    op.rect = ::Rect(x, y, x + graphic->Width(), y + graphic->Height());
    op.graphic = graphic;
    Record(std::move(op));
}

void TCanvas::StretchDraw(const TRect& rect, const TGraphic* graphic)
{
    if (!graphic)
        return;
    TCanvasOp op = Current(TCanvasOp::StretchDraw);
    op.rect = rect;
    op.graphic = graphic;
    Record(std::move(op));
}

int TCanvas::TextWidth(const String& text) const { return TextWidthOf(*font_, text); }

int TCanvas::TextHeight(const String&) const { return TextHeightOf(*font_); }

int DrawTextW(HDC dc, LPCWSTR text, int count, RECT* rect, UINT format)
{
    TCanvas* canvas = TCanvas::FromHandle(dc);
    if (!canvas || !rect)
        return 0;
    std::u16string w = text ? std::u16string(text, count < 0 ? win::WideLength(text) : static_cast<std::size_t>(count))
                            : std::u16string();
    String s = Narrow(w);
    int lineHeight = canvas->TextHeight(s);
    int width = canvas->TextWidth(s);
    if (format & DT_CALCRECT) {
        rect->right = rect->left + width;
        rect->bottom = rect->top + lineHeight;
        return lineHeight;
    }
    int available = rect->right - rect->left;
    if ((format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS)) && width > available) {
        // Cut characters until the text and the ellipsis fit.
        std::u16string cut = w;
        while (!cut.empty() && canvas->TextWidth(Narrow(cut) + "...") > available)
            cut.pop_back();
        s = Narrow(cut) + "...";
        width = canvas->TextWidth(s);
    }
    int x = rect->left;
    if (format & DT_CENTER)
        x = rect->left + (available - width) / 2;
    else if (format & DT_RIGHT)
        x = rect->right - width;
    int y = rect->top;
    if ((format & DT_SINGLELINE) && (format & DT_VCENTER))
        y = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
    else if ((format & DT_SINGLELINE) && (format & DT_BOTTOM))
        y = rect->bottom - lineHeight;
    TCanvasOp op = canvas->Current(TCanvasOp::DrawText);
    op.rect = ::Rect(x, y, x + width, y + lineHeight);
    op.text = s;
    op.flags = format;
    canvas->Record(std::move(op));
    return lineHeight;
}

// ---- pictures ----

TBitmap::TBitmap() : canvas_(std::make_unique<TCanvas>()) { win::GdiObjectCreated(); }

TBitmap::~TBitmap() { win::GdiObjectDeleted(); }

void TBitmap::Assign(TPersistent* source)
{
    if (auto* g = dynamic_cast<TGraphic*>(source)) {
        SetSize(g->Width(), g->Height());
        Source = g->Source;
        Transparent = g->Transparent;
        canvas_->ClearOperations();
        canvas_->Draw(0, 0, g);
        return;
    }
    TGraphic::Assign(source);
}

void TPicture::SetGraphic(TGraphic* graphic) { graphic_.reset(graphic); }

TBitmap* TPicture::Bitmap()
{
    auto* b = dynamic_cast<TBitmap*>(graphic_.get());
    if (!b) {
        b = New<TBitmap>();
        graphic_.reset(b);
    }
    return b;
}

// ---- image lists ----

TCustomImageList::TCustomImageList(TComponent* owner) : TComponent(owner) {}

int TCustomImageList::Add(const String& imageName)
{
    images_.push_back(imageName);
    return Count() - 1;
}

String TCustomImageList::ImageName(int index) const
{
    return index >= 0 && index < Count() ? images_[static_cast<std::size_t>(index)] : String();
}

void TCustomImageList::Draw(TCanvas* canvas, int x, int y, int index, bool enabled) const
{
    if (!canvas || index < 0 || index >= Count())
        return;
    TCanvasOp op = canvas->Current(TCanvasOp::ImageListDraw);
    op.rect = ::Rect(x, y, x + width_, y + height_);
    op.imageList = this;
    op.imageIndex = index;
    op.enabled = enabled;
    op.text = ImageName(index);
    canvas->Record(std::move(op));
}

void TCustomImageList::GetBitmap(int index, TBitmap* bitmap) const
{
    if (!bitmap)
        return;
    bitmap->SetSize(width_, height_);
    Draw(bitmap->Canvas(), 0, 0, index, true);
}
