// Colours, fonts, brushes, pens, the recording canvas and pictures.
//
// Nothing is drawn on a screen. A TCanvas records every drawing call with the pen, brush and font
// in force at the time, so a test can ask what a cell shows and in which colours; a raster back
// end could replay the record later without touching the module. Text metrics are deterministic:
// they depend only on the font and the characters.
#pragma once

#include <memory>
#include <vector>

#include "vcl/classes.h"
#include "win/gdi.h"

// 0x00BBGGRR, or a system colour (0xFF000000 | COLOR_xxx).
using TColor = std::int32_t;

constexpr TColor TColorOf(std::uint32_t v) { return static_cast<TColor>(v); }
constexpr TColor clSystemColor = TColorOf(0xFF000000);

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clMoneyGreen = 0xC0DCC0;
constexpr TColor clSkyBlue = 0xF0CAA6;
constexpr TColor clCream = 0xF0FBFF;
constexpr TColor clMedGray = 0xA4A0A0;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

constexpr TColor clScrollBar = clSystemColor | COLOR_SCROLLBAR;
constexpr TColor clBackground = clSystemColor | COLOR_BACKGROUND;
constexpr TColor clActiveCaption = clSystemColor | COLOR_ACTIVECAPTION;
constexpr TColor clInactiveCaption = clSystemColor | COLOR_INACTIVECAPTION;
constexpr TColor clMenu = clSystemColor | COLOR_MENU;
constexpr TColor clWindow = clSystemColor | COLOR_WINDOW;
constexpr TColor clWindowFrame = clSystemColor | COLOR_WINDOWFRAME;
constexpr TColor clMenuText = clSystemColor | COLOR_MENUTEXT;
constexpr TColor clWindowText = clSystemColor | COLOR_WINDOWTEXT;
constexpr TColor clCaptionText = clSystemColor | COLOR_CAPTIONTEXT;
constexpr TColor clActiveBorder = clSystemColor | COLOR_ACTIVEBORDER;
constexpr TColor clInactiveBorder = clSystemColor | COLOR_INACTIVEBORDER;
constexpr TColor clAppWorkSpace = clSystemColor | COLOR_APPWORKSPACE;
constexpr TColor clHighlight = clSystemColor | COLOR_HIGHLIGHT;
constexpr TColor clHighlightText = clSystemColor | COLOR_HIGHLIGHTTEXT;
constexpr TColor clBtnFace = clSystemColor | COLOR_BTNFACE;
constexpr TColor clBtnShadow = clSystemColor | COLOR_BTNSHADOW;
constexpr TColor clGrayText = clSystemColor | COLOR_GRAYTEXT;
constexpr TColor clBtnText = clSystemColor | COLOR_BTNTEXT;
constexpr TColor clInactiveCaptionText = clSystemColor | COLOR_INACTIVECAPTIONTEXT;
constexpr TColor clBtnHighlight = clSystemColor | COLOR_BTNHIGHLIGHT;
constexpr TColor cl3DDkShadow = clSystemColor | COLOR_3DDKSHADOW;
constexpr TColor cl3DLight = clSystemColor | COLOR_3DLIGHT;
constexpr TColor clInfoText = clSystemColor | COLOR_INFOTEXT;
constexpr TColor clInfoBk = clSystemColor | COLOR_INFOBK;
constexpr TColor clHotLight = clSystemColor | COLOR_HOTLIGHT;
constexpr TColor clGradientActiveCaption = clSystemColor | COLOR_GRADIENTACTIVECAPTION;
constexpr TColor clGradientInactiveCaption = clSystemColor | COLOR_GRADIENTINACTIVECAPTION;
constexpr TColor clMenuHighlight = clSystemColor | COLOR_MENUHILIGHT;
constexpr TColor clMenuBar = clSystemColor | COLOR_MENUBAR;

// The RGB value of a colour; system colours through the Windows scheme.
TColor ColorToRGB(TColor color);
// "clBtnFace" for a colour of the table, else "$00BBGGRR".
String ColorToString(TColor color);
bool IdentToColor(const String& ident, TColor& color);
// A colour from "clRed", "$0000FF" or "255"; raises EConvertError otherwise.
TColor StringToColor(const String& text);

struct TPoint {
    int X = 0;
    int Y = 0;
    bool operator==(const TPoint&) const = default;
};

struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool Contains(TPoint p) const { return p.X >= Left && p.X < Right && p.Y >= Top && p.Y < Bottom; }
    bool operator==(const TRect&) const = default;
};

inline TRect Rect(int left, int top, int right, int bottom) { return TRect{left, top, right, bottom}; }
inline TPoint Point(int x, int y) { return TPoint{x, y}; }

enum TFontStyle { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = int;  // a set of TFontStyle bits
enum TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };
enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };

constexpr int DEFAULT_CHARSET = 1;
constexpr int ANSI_CHARSET = 0;
constexpr int SYMBOL_CHARSET = 2;
constexpr int EASTEUROPE_CHARSET = 238;

// Font: Size in points and Height in pixels (negative: character height) are two views of one
// value at 96 pixels per inch.
class TFont : public TPersistent {
    KYV_CLASS(TFont, TPersistent)
public:
    TFont() = default;

    const String& Name() const { return name_; }
    void SetName(const String& name);
    int Size() const;
    void SetSize(int points);
    int Height() const { return height_; }
    void SetHeight(int pixels);
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    TFontStyles Style() const { return style_; }
    void SetStyle(TFontStyles style);
    bool Bold() const { return style_ & fsBold; }
    bool Italic() const { return style_ & fsItalic; }
    int Charset() const { return charset_; }
    void SetCharset(int charset);

    void Assign(TPersistent* source) override;
    bool operator==(const TFont& other) const;

    TNotifyEvent OnChange;

private:
    void Changed();

    String name_ = "Tahoma";
    int height_ = -11;  // 8 pt
    TColor color_ = clWindowText;
    TFontStyles style_ = 0;
    int charset_ = DEFAULT_CHARSET;
};

class TBrush : public TPersistent {
    KYV_CLASS(TBrush, TPersistent)
public:
    TColor Color() const { return color_; }
    void SetColor(TColor color)
    {
        color_ = color;
        if (color != clNone && style_ == bsClear)
            style_ = bsSolid;
    }
    TBrushStyle Style() const { return style_; }
    void SetStyle(TBrushStyle style) { style_ = style; }
    void Assign(TPersistent* source) override;

private:
    TColor color_ = clWhite;
    TBrushStyle style_ = bsSolid;
};

class TPen : public TPersistent {
    KYV_CLASS(TPen, TPersistent)
public:
    TColor Color() const { return color_; }
    void SetColor(TColor color) { color_ = color; }
    int Width() const { return width_; }
    void SetWidth(int width) { width_ = width; }
    TPenStyle Style() const { return style_; }
    void SetStyle(TPenStyle style) { style_ = style; }
    void Assign(TPersistent* source) override;

private:
    TColor color_ = clBlack;
    int width_ = 1;
    TPenStyle style_ = psSolid;
};

class TGraphic;
class TCustomImageList;

// The font as it was when something was drawn.
struct TFontSnapshot {
    String name;
    int height = 0;
    TColor color = 0;
    TFontStyles style = 0;
    int charset = 0;
};

// One recorded drawing call.
struct TCanvasOp {
    enum Kind {
        FillRect,
        Rectangle,
        FrameRect,
        Ellipse,
        Polygon,
        Polyline,
        Line,
        TextOut,
        DrawText,
        Draw,
        StretchDraw,
        ImageListDraw
    };
    Kind kind = FillRect;
    TRect rect;                  // the rectangle drawn or written into
    std::vector<TPoint> points;  // Polygon, Polyline, Line (from, to)
    String text;                 // TextOut, DrawText: the text as drawn (after ellipsis)
    UINT flags = 0;              // DrawText flags
    TColor brushColor = 0;
    TBrushStyle brushStyle = bsSolid;
    TColor penColor = 0;
    int penWidth = 1;
    TPenStyle penStyle = psSolid;
    TFontSnapshot font;
    const TGraphic* graphic = nullptr;        // Draw, StretchDraw
    const TCustomImageList* imageList = nullptr;  // ImageListDraw
    int imageIndex = -1;                      // ImageListDraw
    bool enabled = true;                      // ImageListDraw
};

class TCanvas : public TPersistent {
    KYV_CLASS(TCanvas, TPersistent)
public:
    TCanvas();
    ~TCanvas() override;

    TFont* Font() const { return font_.get(); }
    TBrush* Brush() const { return brush_.get(); }
    TPen* Pen() const { return pen_.get(); }
    // The device context behind the canvas, for DrawTextW and friends.
    HDC Handle();
    static TCanvas* FromHandle(HDC dc);

    void FillRect(const TRect& rect);
    void Rectangle(const TRect& rect);
    void Rectangle(int left, int top, int right, int bottom) { Rectangle(::Rect(left, top, right, bottom)); }
    void FrameRect(const TRect& rect);
    void Ellipse(const TRect& rect);
    void Ellipse(int left, int top, int right, int bottom) { Ellipse(::Rect(left, top, right, bottom)); }
    void Polygon(const std::vector<TPoint>& points);
    void Polyline(const std::vector<TPoint>& points);
    void MoveTo(int x, int y) { penPos_ = {x, y}; }
    void LineTo(int x, int y);
    TPoint PenPos() const { return penPos_; }
    void TextOut(int x, int y, const String& text);
    void TextRect(const TRect& rect, int x, int y, const String& text);
    void Draw(int x, int y, const TGraphic* graphic);
    void StretchDraw(const TRect& rect, const TGraphic* graphic);

    int TextWidth(const String& text) const;
    int TextHeight(const String& text) const;
    TRect ClipRect() const { return clipRect_; }
    void SetClipRect(const TRect& rect) { clipRect_ = rect; }

    // What has been drawn since the last Clear, in order.
    const std::vector<TCanvasOp>& Operations() const { return ops_; }
    void ClearOperations() { ops_.clear(); }
    // Used by DrawTextW and image lists to record their calls.
    void Record(TCanvasOp op);
    TCanvasOp Current(TCanvasOp::Kind kind) const;

private:
    std::unique_ptr<TFont> font_;
    std::unique_ptr<TBrush> brush_;
    std::unique_ptr<TPen> pen_;
    TPoint penPos_;
    TRect clipRect_{0, 0, 32767, 32767};
    std::vector<TCanvasOp> ops_;
};

// Deterministic text metrics of a font (pixels).
int TextWidthOf(const TFont& font, const String& text);
int TextHeightOf(const TFont& font);

// Writes text into a rectangle of the canvas behind `dc` with the DT_ flags (alignment, single line,
// vertical centre, end ellipsis, DT_CALCRECT); answers the text's height.
int DrawTextW(HDC dc, LPCWSTR text, int count, RECT* rect, UINT format);

// ---- pictures ----

class TGraphic : public TPersistent {
    KYV_CLASS(TGraphic, TPersistent)
public:
    virtual int Width() const { return width_; }
    virtual int Height() const { return height_; }
    virtual void SetWidth(int w) { width_ = w; }
    virtual void SetHeight(int h) { height_ = h; }
    virtual bool Empty() const { return width_ == 0 || height_ == 0; }
    bool Transparent = false;
    // Where the picture came from (a file name), for tests and the terminal view.
    String Source;

protected:
    int width_ = 0;
    int height_ = 0;
};

class TBitmap : public TGraphic {
    KYV_CLASS(TBitmap, TGraphic)
public:
    TBitmap();
    ~TBitmap() override;
    // The bitmap's own canvas, recording what is drawn into it.
    TCanvas* Canvas() const { return canvas_.get(); }
    void SetSize(int w, int h)
    {
        SetWidth(w);
        SetHeight(h);
    }
    void Assign(TPersistent* source) override;

private:
    std::unique_ptr<TCanvas> canvas_;
};

// A picture of any kind, owning its graphic.
class TPicture : public TPersistent {
    KYV_CLASS(TPicture, TPersistent)
public:
    TGraphic* Graphic() const { return graphic_.get(); }
    // Takes ownership.
    void SetGraphic(TGraphic* graphic);
    TBitmap* Bitmap();
    void Clear() { graphic_.reset(); }
    int Width() const { return graphic_ ? graphic_->Width() : 0; }
    int Height() const { return graphic_ ? graphic_->Height() : 0; }

private:
    std::unique_ptr<TGraphic, TObjectFree> graphic_;
};

// ---- image lists ----

class TCustomImageList : public TComponent {
    KYV_CLASS(TCustomImageList, TComponent)
public:
    explicit TCustomImageList(TComponent* owner);
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetWidth(int w) { width_ = w; }
    void SetHeight(int h) { height_ = h; }
    int Count() const { return static_cast<int>(images_.size()); }
    // Adds an image (a name for what it shows) and answers its index.
    int Add(const String& imageName);
    String ImageName(int index) const;
    void Clear() { images_.clear(); }
    // Records the image on the canvas at (x, y), greyed when not enabled.
    void Draw(TCanvas* canvas, int x, int y, int index, bool enabled = true) const;
    // Draws one image into a bitmap of the list's size.
    void GetBitmap(int index, TBitmap* bitmap) const;

private:
    int width_ = 16;
    int height_ = 16;
    std::vector<String> images_;
};

class TImageList : public TCustomImageList {
    KYV_CLASS(TImageList, TCustomImageList)
public:
    using TCustomImageList::TCustomImageList;
};
