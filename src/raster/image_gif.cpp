// GIF through giflib, read record by record (never the whole file at once): the first image,
// de-interlaced here, placed on a transparent logical screen; its graphic control extension gives
// the transparent index. Rows below the screen are not read.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "raster/image_decode.hpp"
#include "raster/image_decoders.hpp"

namespace qmd::raster {

namespace {

// Stays alive for the whole decode, since giflib holds only a pointer to it in UserData. pos never
// passes bytes.size(), which keeps the subtraction in read_input from wrapping.
struct MemoryInput {
  std::span<const uint8_t> bytes;
  size_t pos = 0;
};

int read_input(GifFileType* gif, GifByteType* buf, int size) {
  auto* in = static_cast<MemoryInput*>(gif->UserData);
  if (size <= 0) return 0;
  // A read past the end is cut to what is left: with 10 bytes remaining, a request for 256 copies
  // 10 and returns 10, and the next returns 0. giflib takes a short count as a read error.
  const size_t n = std::min(static_cast<size_t>(size), in->bytes.size() - in->pos);
  std::memcpy(buf, in->bytes.data() + in->pos, n);
  in->pos += n;
  return static_cast<int>(n);
}

// Owns the giflib handle, so each early return in decode_gif closes it; a failed open leaves gif
// null.
struct GifFile {
  GifFileType* gif;
  ~GifFile() {
    int error = 0;
    if (gif) DGifCloseFile(gif, &error);
  }
};

// The row the n-th line of an interlaced image lands on: passes every 8th row from 0, every 8th
// from 4, every 4th from 2, every 2nd from 1.
uint32_t interlaced_row(uint32_t n, uint32_t height) {
  static constexpr uint32_t kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass) {
    const uint32_t rows = height > kStart[pass] ? (height - kStart[pass] + kStep[pass] - 1) / kStep[pass] : 0;
    if (n < rows) return kStart[pass] + n * kStep[pass];
    n -= rows;
  }
  return height;
}

// An extension's remaining sub-blocks must be read before the next record can be; giflib sets
// block to null at the terminator.
bool skip_extension_blocks(GifFileType* gif, GifByteType* block) {
  while (block)
    if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return false;
  return true;
}

bool read_first_image(GifFileType* gif, uint8_t* out, int transparent) {
  if (DGifGetImageDesc(gif) == GIF_ERROR) return false;
  const GifImageDesc& desc = gif->Image;
  const ColorMapObject* colors = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
  if (!colors || desc.Width <= 0 || desc.Height <= 0 || desc.Left < 0 || desc.Top < 0) return false;
  const uint32_t w = static_cast<uint32_t>(desc.Width), h = static_cast<uint32_t>(desc.Height);
  // The sink has judged only the screen's size, and the image's own size may be larger, so it is
  // limited separately before the line buffer is allocated.
  if (uint64_t{w} * h > kMaxImagePixels) return false;
  const uint32_t screen_w = static_cast<uint32_t>(gif->SWidth), screen_h = static_cast<uint32_t>(gif->SHeight);
  std::vector<GifPixelType> line;
  try {
    line.resize(w);
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (uint32_t n = 0; n < h; ++n) {
    const uint32_t y = desc.Interlace ? interlaced_row(n, h) : n;
    const uint64_t screen_y = uint64_t(desc.Top) + y;
    // Sequential rows only move down, so the first one below the screen ends the work. Interlaced
    // rows come back up in later passes, so there the line is still read, to advance the
    // compressed stream, and then dropped.
    if (!desc.Interlace && screen_y >= screen_h) break;
    if (DGifGetLine(gif, line.data(), desc.Width) == GIF_ERROR) return false;
    if (screen_y >= screen_h) continue;
    uint8_t* row = out + (screen_y * screen_w) * 4;
    for (uint32_t x = 0; x < w; ++x) {
      const uint64_t screen_x = uint64_t(desc.Left) + x;
      if (screen_x >= screen_w) break;
      const int index = line[x];
      // The pixel keeps what the buffer already held. With no transparent index the value is -1,
      // which no palette index equals.
      if (index == transparent) continue;
      uint8_t* p = row + screen_x * 4;
      // An index past the end of the palette is painted opaque black rather than read out of
      // bounds.
      if (index < colors->ColorCount) {
        const GifColorType& c = colors->Colors[index];
        p[0] = c.Red, p[1] = c.Green, p[2] = c.Blue;
      } else {
        p[0] = p[1] = p[2] = 0;
      }
      p[3] = 255;
    }
  }
  return true;
}

}  // namespace

bool decode_gif(std::span<const uint8_t> bytes, DecodeSink& sink) {
  MemoryInput input{bytes};
  int error = 0;
  GifFile f{DGifOpen(&input, read_input, &error)};
  if (!f.gif || f.gif->SWidth <= 0 || f.gif->SHeight <= 0) return false;
  uint8_t* out = sink.pixels_for(static_cast<uint32_t>(f.gif->SWidth), static_cast<uint32_t>(f.gif->SHeight));
  if (!out) return false;
  int transparent = -1;
  // Extensions are walked until the first image record, which ends the loop either way. A file
  // that reaches its terminator without an image fails.
  for (;;) {
    GifRecordType type;
    if (DGifGetRecordType(f.gif, &type) == GIF_ERROR) return false;
    if (type == IMAGE_DESC_RECORD_TYPE) return read_first_image(f.gif, out, transparent);
    if (type == TERMINATE_RECORD_TYPE) return false;
    if (type != EXTENSION_RECORD_TYPE) return false;
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(f.gif, &code, &block) == GIF_ERROR) return false;
    // block[0] is the payload length, bit 0 of block[1] says whether block[4] is a transparent
    // index. Bytes 4, 1, 0, 0, 5 make index 5 transparent; a later control block replaces an
    // earlier one.
    if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) transparent = (block[1] & 1) ? block[4] : -1;
    if (!skip_extension_blocks(f.gif, block)) return false;
  }
}

}  // namespace qmd::raster
