#include "atualizador/views/Images.h"

#include <objbase.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "atualizador/exceptions/IOException.h"
#include "atualizador/util/Resources.h"
#include "atualizador/util/SystemMessage.h"
#include "atualizador/util/Text.h"

namespace atualizador::views {

using Microsoft::WRL::ComPtr;

namespace {

void check(HRESULT hr, const char* what, const std::wstring& name) {
    if (FAILED(hr)) {
        throw exceptions::IOException(std::string(what) + " (" + util::narrow(name) + "): " +
                                      util::win32ErrorText(static_cast<unsigned long>(hr)));
    }
}

ComPtr<IWICImagingFactory> factory() {
    // The GUI thread is a single-threaded apartment; a second initialisation only counts up.
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ComPtr<IWICImagingFactory> wic;
    check(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&wic)),
          "WIC indisponível", L"");
    return wic;
}

}  // namespace

struct Image::Impl {
    ComPtr<IWICImagingFactory> wic;
    ComPtr<IWICBitmap> pixels;  // decoded once, 32bpp premultiplied BGRA
    UINT width = 0, height = 0;

    ComPtr<IWICBitmapSource> scaled(UINT w, UINT h, const GUID& format, const std::wstring& name) const {
        ComPtr<IWICBitmapSource> source = pixels;
        if (w != width || h != height) {
            ComPtr<IWICBitmapScaler> scaler;
            check(wic->CreateBitmapScaler(&scaler), "escala da imagem", name);
            check(scaler->Initialize(pixels.Get(), w, h, WICBitmapInterpolationModeFant), "escala da imagem", name);
            source = scaler;
        }
        if (format != GUID_WICPixelFormat32bppPBGRA) {
            ComPtr<IWICFormatConverter> converter;
            check(wic->CreateFormatConverter(&converter), "conversão da imagem", name);
            check(converter->Initialize(source.Get(), format, WICBitmapDitherTypeNone, nullptr, 0.0,
                                        WICBitmapPaletteTypeCustom),
                  "conversão da imagem", name);
            source = converter;
        }
        return source;
    }
};

Image::Image(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Image::Image(Image&&) noexcept = default;
Image& Image::operator=(Image&&) noexcept = default;
Image::~Image() = default;

Image Image::fromResource(const wchar_t* name) {
    auto bytes = util::loadResource(name);
    if (!bytes) throw exceptions::IOException("imagem ausente no programa: " + util::narrow(name));
    auto impl = std::make_unique<Impl>();
    impl->wic = factory();

    ComPtr<IWICStream> stream;
    check(impl->wic->CreateStream(&stream), "leitura da imagem", name);
    check(stream->InitializeFromMemory(reinterpret_cast<BYTE*>(bytes->data()), static_cast<DWORD>(bytes->size())),
          "leitura da imagem", name);
    ComPtr<IWICBitmapDecoder> decoder;
    check(impl->wic->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand, &decoder),
          "decodificação da imagem", name);
    ComPtr<IWICBitmapFrameDecode> frame;
    check(decoder->GetFrame(0, &frame), "decodificação da imagem", name);
    ComPtr<IWICFormatConverter> converter;
    check(impl->wic->CreateFormatConverter(&converter), "conversão da imagem", name);
    check(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                WICBitmapPaletteTypeCustom),
          "conversão da imagem", name);
    // Copied out of the decoder: the stream's memory goes away with `bytes`.
    check(impl->wic->CreateBitmapFromSource(converter.Get(), WICBitmapCacheOnLoad, &impl->pixels),
          "decodificação da imagem", name);
    check(impl->pixels->GetSize(&impl->width, &impl->height), "decodificação da imagem", name);
    return Image(std::move(impl));
}

int Image::width() const { return static_cast<int>(impl_->width); }
int Image::height() const { return static_cast<int>(impl_->height); }

namespace {

ScopedBitmap dibFrom(IWICBitmapSource* source, UINT w, UINT h, const std::wstring& name) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = static_cast<LONG>(w);
    info.bmiHeader.biHeight = -static_cast<LONG>(h);  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    ScopedBitmap dib(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!dib) throw exceptions::IOException("sem memória para a imagem " + util::narrow(name));
    check(source->CopyPixels(nullptr, w * 4, w * h * 4, static_cast<BYTE*>(bits)), "cópia da imagem", name);
    return dib;
}

}  // namespace

ScopedBitmap Image::bitmap(int w, int h) const {
    UINT uw = static_cast<UINT>(std::max(1, w)), uh = static_cast<UINT>(std::max(1, h));
    auto source = impl_->scaled(uw, uh, GUID_WICPixelFormat32bppPBGRA, L"");
    return dibFrom(source.Get(), uw, uh, L"");
}

ScopedIcon Image::icon(int size) const {
    UINT s = static_cast<UINT>(std::max(1, size));
    // Icons take straight (not premultiplied) alpha.
    auto source = impl_->scaled(s, s, GUID_WICPixelFormat32bppBGRA, L"");
    ScopedBitmap color = dibFrom(source.Get(), s, s, L"");
    ScopedBitmap mask(::CreateBitmap(static_cast<int>(s), static_cast<int>(s), 1, 1, nullptr));
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmColor = color.get();
    info.hbmMask = mask.get();
    return ScopedIcon(::CreateIconIndirect(&info));
}

int nearestDrawnSize(std::span<const int> sizes, int wanted) {
    int best = sizes.empty() ? wanted : sizes.front();
    for (int size : sizes) {
        int distance = std::abs(size - wanted), bestDistance = std::abs(best - wanted);
        if (distance < bestDistance || (distance == bestDistance && size > best)) best = size;
    }
    return best;
}

void drawBitmap(HDC dc, HBITMAP bitmap, int x, int y) {
    BITMAP bm{};
    if (!bitmap || !::GetObjectW(bitmap, sizeof(bm), &bm)) return;
    ScopedMemoryDc source(::CreateCompatibleDC(dc));
    SelectObjectScope select(source.get(), bitmap);
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ::GdiAlphaBlend(dc, x, y, bm.bmWidth, bm.bmHeight, source.get(), 0, 0, bm.bmWidth, bm.bmHeight, blend);
}

}  // namespace atualizador::views
