// TIFF through libtiff, read from memory: the first directory only, through the library's RGBA
// interface (which hands colours already multiplied by their alpha), with error and warning
// handlers of this open alone and the library's single-allocation limit.
#include <tiffio.h>

#include <algorithm>
#include <cstring>

#include "raster/image_decode.hpp"
#include "raster/image_decoders.hpp"

namespace qmd::raster {

namespace {

struct MemoryFile {
  std::span<const uint8_t> bytes;
  uint64_t pos = 0;
};

tmsize_t read_proc(thandle_t h, void* buf, tmsize_t size) {
  auto* f = static_cast<MemoryFile*>(h);
  if (size < 0 || f->pos >= f->bytes.size()) return 0;
  const uint64_t n = std::min<uint64_t>(static_cast<uint64_t>(size), f->bytes.size() - f->pos);
  std::memcpy(buf, f->bytes.data() + f->pos, n);
  f->pos += n;
  return static_cast<tmsize_t>(n);
}
tmsize_t write_proc(thandle_t, void*, tmsize_t) { return 0; }
toff_t seek_proc(thandle_t h, toff_t off, int whence) {
  auto* f = static_cast<MemoryFile*>(h);
  uint64_t base = 0;
  if (whence == SEEK_CUR) base = f->pos;
  else if (whence == SEEK_END) base = f->bytes.size();
  else if (whence != SEEK_SET) return static_cast<toff_t>(-1);
  if (off > UINT64_MAX - base) return static_cast<toff_t>(-1);
  f->pos = base + off;
  return f->pos;
}
int close_proc(thandle_t) { return 0; }
toff_t size_proc(thandle_t h) { return static_cast<MemoryFile*>(h)->bytes.size(); }
int map_proc(thandle_t, void**, toff_t*) { return 0; }
void unmap_proc(thandle_t, void*, toff_t) {}

// Returning 1 tells libtiff the message was handled, so its process-wide handlers never print.
int quiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct Options {
  TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
  ~Options() { TIFFOpenOptionsFree(opts); }
};
struct File {
  TIFF* tif;
  ~File() {
    if (tif) TIFFClose(tif);
  }
};

}  // namespace

bool decode_tiff(std::span<const uint8_t> bytes, DecodeSink& sink) {
  Options o;
  if (!o.opts) return false;
  TIFFOpenOptionsSetMaxSingleMemAlloc(o.opts, static_cast<tmsize_t>(kMaxDecodeAllocation));
  TIFFOpenOptionsSetErrorHandlerExtR(o.opts, quiet, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(o.opts, quiet, nullptr);
  MemoryFile file{bytes};
  // "m": no mapping of a file we do not have.
  File f{TIFFClientOpenExt("image", "rm", &file, read_proc, write_proc, seek_proc, close_proc, size_proc, map_proc,
                           unmap_proc, o.opts)};
  if (!f.tif) return false;
  uint32_t w = 0, h = 0;
  if (!TIFFGetField(f.tif, TIFFTAG_IMAGEWIDTH, &w) || !TIFFGetField(f.tif, TIFFTAG_IMAGELENGTH, &h)) return false;
  char message[1024];
  if (!TIFFRGBAImageOK(f.tif, message)) return false;
  uint8_t* out = sink.pixels_for(w, h);
  if (!out) return false;
  sink.premultiplied = true;
  auto* words = reinterpret_cast<uint32_t*>(out);
  if (!TIFFReadRGBAImageOriented(f.tif, w, h, words, ORIENTATION_TOPLEFT, 0)) return false;
  for (size_t i = 0, n = size_t{w} * h; i < n; ++i) {
    const uint32_t p = words[i];
    const uint8_t rgba[4] = {static_cast<uint8_t>(TIFFGetR(p)), static_cast<uint8_t>(TIFFGetG(p)),
                             static_cast<uint8_t>(TIFFGetB(p)), static_cast<uint8_t>(TIFFGetA(p))};
    std::memcpy(words + i, rgba, 4);
  }
  return true;
}

}  // namespace qmd::raster
