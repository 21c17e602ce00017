#include "vcl/extctrls.h"

#include <algorithm>

#include "stdctrls_internal.h"
#include "vcl/forms.h"
#include "vcl/typinfo.h"

// ---- TTimer ----

TTimer::TTimer(TComponent* owner) : TComponent(owner)
{
    window_ = win::CreateWindowHandle(
        [this](HWND, UINT msg, WPARAM, LPARAM) -> LRESULT {
            if (msg == WM_TIMER && running_ && onTimer_) {
                try {
                    onTimer_(this);
                } catch (const std::exception& e) {
                    if (Application)
                        Application->HandleException(this, e);
                }
            }
            return 0;
        },
        nullptr, "TTimer");
}

TTimer::~TTimer()
{
    if (running_)
        KillTimer(window_, 1);
    win::SetWindowProcedure(window_, nullptr);
    DestroyWindow(window_);
}

void TTimer::Update()
{
    if (running_)
        KillTimer(window_, 1);
    running_ = enabled_ && interval_ > 0 && onTimer_;
    if (running_)
        SetTimer(window_, 1, interval_, nullptr);
}

void TTimer::SetEnabled(bool on)
{
    enabled_ = on;
    Update();
}

void TTimer::SetInterval(unsigned ms)
{
    interval_ = ms;
    Update();
}

void TTimer::SetOnTimer(TNotifyEvent handler)
{
    onTimer_ = std::move(handler);
    Update();
}

// ---- TCustomPanel ----

namespace {
// Sets a flag for the life of a scope, whatever way it ends.
class FlagScope {
public:
    explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
};
}  // namespace

TCustomPanel::TCustomPanel(TComponent* owner) : TCustomControl(owner) { SetBounds(0, 0, 185, 41); }

void TCustomPanel::SetCaption(const String& caption)
{
    TCustomControl::SetCaption(caption);
    Invalidate();
}

void TCustomPanel::SetAlignment(TAlignment alignment)
{
    alignment_ = alignment;
    Invalidate();
}

void TCustomPanel::SetVerticalAlignment(TVerticalAlignment alignment)
{
    verticalAlignment_ = alignment;
    Invalidate();
}

void TCustomPanel::SetBevelInner(TPanelBevel bevel)
{
    bevelInner_ = bevel;
    AlignControls();
    Invalidate();
}

void TCustomPanel::SetBevelOuter(TPanelBevel bevel)
{
    bevelOuter_ = bevel;
    AlignControls();
    Invalidate();
}

void TCustomPanel::SetBevelWidth(int width)
{
    bevelWidth_ = std::max(width, 1);
    AlignControls();
    Invalidate();
}

void TCustomPanel::SetBorderWidth(int width)
{
    borderWidth_ = std::max(width, 0);
    AlignControls();
    Invalidate();
}

void TCustomPanel::SetBorderStyle(TBorderStyle style)
{
    borderStyle_ = style == bsSingle ? bsSingle : bsNone;
    AlignControls();
    Invalidate();
}

void TCustomPanel::SetShowCaption(bool on)
{
    showCaption_ = on;
    Invalidate();
}

void TCustomPanel::SetAutoSize(bool on)
{
    TCustomControl::SetAutoSize(on);
    AdjustSize();
}

TRect TCustomPanel::ClientRect() const
{
    if (borderStyle_ != bsSingle)
        return TCustomControl::ClientRect();
    return ::Rect(0, 0, std::max(Width() - 2, 0), std::max(Height() - 2, 0));
}

TPoint TCustomPanel::ClientOffset() const { return borderStyle_ == bsSingle ? TPoint{1, 1} : TPoint{0, 0}; }

void TCustomPanel::AdjustClientRect(TRect& rect) const
{
    TCustomControl::AdjustClientRect(rect);
    int inset = borderWidth_ + (bevelOuter_ != bvNone ? bevelWidth_ : 0) + (bevelInner_ != bvNone ? bevelWidth_ : 0);
    rect.Left += inset;
    rect.Top += inset;
    rect.Right -= inset;
    rect.Bottom -= inset;
}

void TCustomPanel::AlignControls()
{
    TCustomControl::AlignControls();
    AdjustSize();
}

void TCustomPanel::AdjustSize()
{
    if (!AutoSize() || sizing_)
        return;
    TRect area = ::Rect(0, 0, ClientWidth(), ClientHeight());
    AdjustClientRect(area);
    int stackW = 0, stackH = 0, needW = 0, needH = 0;
    bool anyW = false, anyH = false;
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        if (!c->Visible())
            continue;
        TMargins m = c->AlignWithMargins() ? c->Margins() : TMargins{0, 0, 0, 0};
        switch (c->Align()) {
        case alTop:
        case alBottom:
            stackH += c->Height() + m.Top + m.Bottom;
            anyH = true;
            break;
        case alLeft:
        case alRight:
            stackW += c->Width() + m.Left + m.Right;
            anyW = true;
            break;
        case alClient: break;
        default:
            needW = std::max(needW, c->Left() + c->Width() + m.Right - area.Left);
            needH = std::max(needH, c->Top() + c->Height() + m.Bottom - area.Top);
            anyW = anyH = true;
            break;
        }
    }
    // The panel's own alignment decides which of its sizes its parent gives it.
    bool freeW = Align() == alNone || Align() == alLeft || Align() == alRight || Align() == alCustom;
    bool freeH = Align() == alNone || Align() == alTop || Align() == alBottom || Align() == alCustom;
    int w = Width(), h = Height();
    if (freeW && anyW)
        w = std::max(needW, stackW) + (Width() - area.Width());
    if (freeH && anyH)
        h = std::max(needH, stackH) + (Height() - area.Height());
    if (w == Width() && h == Height())
        return;
    FlagScope scope(sizing_);
    SetBounds(Left(), Top(), w, h);
}

void TCustomPanel::Paint()
{
    TCanvas* c = Canvas();
    vcl::detail::PrepareCanvas(c, this);
    TRect r = ::Rect(0, 0, Width(), Height());
    if (!ParentBackground())
        c->FillRect(r);
    auto inset = [&r](int by) {
        r.Left += by;
        r.Top += by;
        r.Right -= by;
        r.Bottom -= by;
    };
    auto frame = [&](TPanelBevel bevel) {
        if (bevel == bvNone)
            return;
        if (bevel != bvSpace) {
            c->Brush()->SetColor(bevel == bvRaised ? clBtnHighlight : clBtnShadow);
            c->FrameRect(r);
        }
        inset(bevelWidth_);
    };
    if (borderStyle_ == bsSingle) {
        c->Brush()->SetColor(clWindowFrame);
        c->FrameRect(r);
        inset(1);
    }
    frame(bevelOuter_);
    inset(borderWidth_);
    frame(bevelInner_);
    if (!showCaption_ || Caption().empty())
        return;
    c->Brush()->SetColor(Color());
    c->Brush()->SetStyle(bsClear);
    if (!EnabledInParents())
        c->Font()->SetColor(clGrayText);
    UINT flags = DT_SINGLELINE |
                 (alignment_ == taCenter         ? DT_CENTER
                  : alignment_ == taRightJustify ? DT_RIGHT
                                                 : DT_LEFT) |
                 (verticalAlignment_ == taVerticalCenter ? DT_VCENTER
                  : verticalAlignment_ == taAlignBottom  ? DT_BOTTOM
                                                         : DT_TOP);
    std::u16string w = Wide(Caption());
    RECT rect{r.Left, r.Top, r.Right, r.Bottom};
    DrawTextW(c->Handle(), w.c_str(), static_cast<int>(w.size()), &rect, flags);
}

// ---- TShape ----

TShape::TShape(TComponent* owner)
    : TGraphicControl(owner), brush_(std::make_unique<TBrush>()), pen_(std::make_unique<TPen>())
{
    SetBounds(0, 0, 65, 65);
}

TShape::~TShape() = default;

void TShape::SetBrush(TBrush* brush)
{
    brush_->Assign(brush);
    Invalidate();
}

void TShape::SetPen(TPen* pen)
{
    pen_->Assign(pen);
    Invalidate();
}

void TShape::SetShape(TShapeType shape)
{
    shape_ = shape;
    Invalidate();
}

TRect TShape::FigureRect() const
{
    int pw = pen_->Width();
    int x = pw / 2, y = pw / 2;
    int w = Width() - pw + 1, h = Height() - pw + 1;
    if (pw == 0) {
        --w;
        --h;
    }
    if (shape_ == stSquare || shape_ == stRoundSquare || shape_ == stCircle) {
        if (w < h) {
            y += (h - w) / 2;
            h = w;
        } else {
            x += (w - h) / 2;
            w = h;
        }
    }
    return ::Rect(x, y, x + w, y + h);
}

void TShape::Paint()
{
    TCanvas* c = Canvas();
    c->Pen()->Assign(pen_.get());
    c->Brush()->Assign(brush_.get());
    if (shape_ == stEllipse || shape_ == stCircle)
        c->Ellipse(FigureRect());
    else
        c->Rectangle(FigureRect());
}

// ---- TImage ----

TImage::TImage(TComponent* owner) : TGraphicControl(owner), picture_(std::make_unique<TPicture>())
{
    SetBounds(0, 0, 105, 105);
}

TImage::~TImage() = default;

void TImage::SetStretch(bool on)
{
    stretch_ = on;
    Invalidate();
}

void TImage::SetProportional(bool on)
{
    proportional_ = on;
    Invalidate();
}

void TImage::SetCenter(bool on)
{
    center_ = on;
    Invalidate();
}

void TImage::SetTransparent(bool on)
{
    transparent_ = on;
    Invalidate();
}

TRect TImage::DestRect() const
{
    int w = picture_->Width(), h = picture_->Height();
    int cw = ClientWidth(), ch = ClientHeight();
    if (stretch_ || (proportional_ && (w > cw || h > ch))) {
        if (proportional_ && w > 0 && h > 0) {
            double aspect = static_cast<double>(w) / h;
            if (w > h) {
                w = cw;
                h = static_cast<int>(cw / aspect);
                if (h > ch) {
                    h = ch;
                    w = static_cast<int>(ch * aspect);
                }
            } else {
                h = ch;
                w = static_cast<int>(ch * aspect);
                if (w > cw) {
                    w = cw;
                    h = static_cast<int>(cw / aspect);
                }
            }
        } else {
            w = cw;
            h = ch;
        }
    }
    TRect r = ::Rect(0, 0, w, h);
    if (center_) {
        int dx = (cw - w) / 2, dy = (ch - h) / 2;
        r = ::Rect(dx, dy, dx + w, dy + h);
    }
    return r;
}

void TImage::Paint()
{
    TGraphic* g = picture_->Graphic();
    if (!g || g->Empty())
        return;
    TRect r = DestRect();
    if (r.Width() == g->Width() && r.Height() == g->Height())
        Canvas()->Draw(r.Left, r.Top, g);
    else
        Canvas()->StretchDraw(r, g);
}

// ---- TCustomControlBar ----

TCustomControlBar::TCustomControlBar(TComponent* owner) : TCustomControl(owner) { SetBounds(0, 0, 100, 50); }

void TCustomControlBar::SetRowSize(int size)
{
    rowSize_ = std::max(size, 1);
    Invalidate();
}

void TCustomControlBar::SetGradientStartColor(TColor color)
{
    gradientStart_ = color;
    gradient_ = true;
    Invalidate();
}

void TCustomControlBar::SetGradientEndColor(TColor color)
{
    gradientEnd_ = color;
    gradient_ = true;
    Invalidate();
}

void TCustomControlBar::Paint()
{
    TCanvas* c = Canvas();
    vcl::detail::PrepareCanvas(c, this);
    if (!gradient_) {
        c->FillRect(::Rect(0, 0, Width(), Height()));
        return;
    }
    // The gradient as its two ends, top and bottom half.
    c->Brush()->SetColor(gradientStart_);
    c->FillRect(::Rect(0, 0, Width(), Height() / 2));
    c->Brush()->SetColor(gradientEnd_);
    c->FillRect(::Rect(0, Height() / 2, Width(), Height()));
}

// ---- TBevel ----

TBevel::TBevel(TComponent* owner) : TGraphicControl(owner) { SetBounds(0, 0, 50, 50); }

void TBevel::SetShape(TBevelShape shape)
{
    shape_ = shape;
    Invalidate();
}

void TBevel::SetStyle(TBevelStyle style)
{
    style_ = style;
    Invalidate();
}

void TBevel::Paint()
{
    TCanvas* c = Canvas();
    TColor first = style_ == bsLowered ? clBtnShadow : clBtnHighlight;
    TColor second = style_ == bsLowered ? clBtnHighlight : clBtnShadow;
    int r = Width() - 1, b = Height() - 1;
    auto line = [c](TColor color, int x1, int y1, int x2, int y2) {
        c->Pen()->SetColor(color);
        c->MoveTo(x1, y1);
        c->LineTo(x2, y2);
    };
    switch (shape_) {
    case bsBox:
    case bsFrame:
        line(first, 0, 0, r, 0);
        line(first, 0, 0, 0, b);
        line(second, r, 0, r, b);
        line(second, 0, b, r, b);
        break;
    case bsTopLine:
        line(first, 0, 0, r, 0);
        line(second, 0, 1, r, 1);
        break;
    case bsBottomLine:
        line(first, 0, b - 1, r, b - 1);
        line(second, 0, b, r, b);
        break;
    case bsLeftLine:
        line(first, 0, 0, 0, b);
        line(second, 1, 0, 1, b);
        break;
    case bsRightLine:
        line(first, r - 1, 0, r - 1, b);
        line(second, r, 0, r, b);
        break;
    case bsSpacer: break;
    }
}

// ---- published properties ----

namespace {
const TEnumIdents kBevelIdents = {
    {"bvNone", bvNone}, {"bvLowered", bvLowered}, {"bvRaised", bvRaised}, {"bvSpace", bvSpace}};

struct ExtCtrlsPublished {
    ExtCtrlsPublished()
    {
        TPublisher<TPanel>("TPanel")
            .Text("Caption", &TControl::Caption, &TCustomPanel::SetCaption)
            .Color("Color", &TControl::Color, &TControl::SetColor)
            .Bool("ParentBackground", &TWinControl::ParentBackground, &TWinControl::SetParentBackground)
            .Bool("ParentColor", &TControl::ParentColor, &TControl::SetParentColor)
            .Enum("BevelInner", &TCustomPanel::BevelInner, &TCustomPanel::SetBevelInner, kBevelIdents)
            .Enum("BevelOuter", &TCustomPanel::BevelOuter, &TCustomPanel::SetBevelOuter, kBevelIdents)
            .Int("BevelWidth", &TCustomPanel::BevelWidth, &TCustomPanel::SetBevelWidth)
            .Int("BorderWidth", &TCustomPanel::BorderWidth, &TCustomPanel::SetBorderWidth)
            .Enum("BorderStyle", &TCustomPanel::BorderStyle, &TCustomPanel::SetBorderStyle,
                  {{"bsNone", bsNone}, {"bsSingle", bsSingle}})
            .Enum("Alignment", &TCustomPanel::Alignment, &TCustomPanel::SetAlignment,
                  {{"taLeftJustify", taLeftJustify}, {"taRightJustify", taRightJustify}, {"taCenter", taCenter}})
            .Bool("ShowCaption", &TCustomPanel::ShowCaption, &TCustomPanel::SetShowCaption)
            .Bool("AutoSize", &TControl::AutoSize, &TCustomPanel::SetAutoSize);
        TPublisher<TShape>("TShape")
            .Object("Brush", &TShape::Brush)
            .Object("Pen", &TShape::Pen)
            .Enum("Shape", &TShape::Shape, &TShape::SetShape,
                  {{"stRectangle", stRectangle}, {"stSquare", stSquare}, {"stRoundRect", stRoundRect},
                   {"stRoundSquare", stRoundSquare}, {"stEllipse", stEllipse}, {"stCircle", stCircle}});
        TPublisher<TImage>("TImage")
            .Object("Picture", &TImage::Picture)
            .Bool("Stretch", &TImage::Stretch, &TImage::SetStretch)
            .Bool("Proportional", &TImage::Proportional, &TImage::SetProportional)
            .Bool("Center", &TImage::Center, &TImage::SetCenter)
            .Bool("Transparent", &TImage::Transparent, &TImage::SetTransparent);
        TPublisher<TControlBar>("TControlBar")
            .Color("Color", &TControl::Color, &TControl::SetColor)
            .Bool("ParentBackground", &TWinControl::ParentBackground, &TWinControl::SetParentBackground)
            .Int("RowSize", &TCustomControlBar::RowSize, &TCustomControlBar::SetRowSize)
            .Bool("RowSnap", &TCustomControlBar::RowSnap, &TCustomControlBar::SetRowSnap)
            .Color("GradientStartColor", &TCustomControlBar::GradientStartColor,
                   &TCustomControlBar::SetGradientStartColor)
            .Color("GradientEndColor", &TCustomControlBar::GradientEndColor, &TCustomControlBar::SetGradientEndColor);
        TPublisher<TBevel>("TBevel")
            .Enum("Shape", &TBevel::Shape, &TBevel::SetShape,
                  {{"bsBox", bsBox}, {"bsFrame", bsFrame}, {"bsTopLine", bsTopLine}, {"bsBottomLine", bsBottomLine},
                   {"bsLeftLine", bsLeftLine}, {"bsRightLine", bsRightLine}, {"bsSpacer", bsSpacer}})
            .Enum("Style", &TBevel::Style, &TBevel::SetStyle, {{"bsLowered", bsLowered}, {"bsRaised", bsRaised}});
    }
} extCtrlsPublished;
}  // namespace
