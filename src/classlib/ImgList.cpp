/*
 * Wraps a common-controls image list that is created with the object and destroyed with it.
 * Pictures come in as icons or as bitmap strips, from resources or from handles, and the resource
 * loaders hand over to the plain add methods, which turn a null handle into -1. Drawing and icon
 * extraction check the index first, so an index outside the list does nothing or gives an empty
 * handle.
 */
#include "classlib/ImgList.h"

#include "classlib/Graphics.h"
#include "classlib/SysUtils.h"

namespace {
HINSTANCE OrModule(HINSTANCE instance) { return instance ? instance : GetModuleHandleA(nullptr); }
} // namespace

TImageList::TImageList(TComponent* AOwner, int width, int height)
    : TComponent(AOwner), FWidth(width), FHeight(height)
{
    // A static initialised by a lambda: the common controls are set up once, when the first list
    // is made.
    static bool commonControls = [] {
        INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES};
        return InitCommonControlsEx(&icc) != FALSE;
    }();
    (void)commonControls;
    FHandle = ImageList_Create(width, height, ILC_COLOR32 | ILC_MASK, 4, 4);
    if (!FHandle)
        throw Exception("Cannot create an image list");
}

TImageList::~TImageList()
{
    if (FHandle)
        ImageList_Destroy(FHandle);
}

int TImageList::Count() const { return ImageList_GetImageCount(FHandle); }

int TImageList::AddIcon(HICON icon)
{
    if (!icon)
        return -1;
    return ImageList_AddIcon(FHandle, icon);
}

int TImageList::AddIconResource(const std::string& name, HINSTANCE instance)
{
    // The list stores its own copy of the picture, so the loaded icon can be destroyed on return.
    TIconHandle icon(static_cast<HICON>(
        LoadImageA(OrModule(instance), name.c_str(), IMAGE_ICON, FWidth, FHeight, LR_DEFAULTCOLOR)));
    return AddIcon(icon.Handle());
}

int TImageList::AddBitmapResource(const std::string& name, COLORREF maskColor, HINSTANCE instance)
{
    // Zero sizes keep the strip at its real width, from which the number of images follows: 64
    // pixels in a list 16 wide add four.
    TGdiObject strip(LoadImageA(OrModule(instance), name.c_str(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    return AddMasked(static_cast<HBITMAP>(strip.Handle()), maskColor);
}

int TImageList::AddMasked(HBITMAP strip, COLORREF maskColor)
{
    if (!strip)
        return -1;
    // ImageList_AddMasked may change the bitmap it is given: hand it a copy.
    TGdiObject copy(CopyImage(strip, IMAGE_BITMAP, 0, 0, 0));
    if (!copy.Handle())
        return -1;
    return ImageList_AddMasked(FHandle, static_cast<HBITMAP>(copy.Handle()), maskColor);
}

void TImageList::Clear() { ImageList_RemoveAll(FHandle); }

TIconHandle TImageList::GetIcon(int index) const
{
    if (index < 0 || index >= Count())
        return TIconHandle();
    return TIconHandle(ImageList_GetIcon(FHandle, index, ILD_NORMAL));
}

void TImageList::Draw(HDC dc, int x, int y, int index, bool enabled) const
{
    if (index < 0 || index >= Count())
        return;
    if (enabled) {
        ImageList_Draw(FHandle, index, dc, x, y, ILD_NORMAL);
        return;
    }
    IMAGELISTDRAWPARAMS p{};
    p.cbSize = sizeof(p);
    p.himl = FHandle;
    p.i = index;
    p.hdcDst = dc;
    p.x = x;
    p.y = y;
    p.rgbBk = CLR_NONE;
    p.rgbFg = CLR_DEFAULT;
    p.fStyle = ILD_NORMAL;
    // Disabled images are drawn with their colour drained, which plain ImageList_Draw cannot do.
    p.fState = ILS_SATURATE;
    ImageList_DrawIndirect(&p);
}
