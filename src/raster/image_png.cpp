// PNG through libspng: no longjmp, limits on the image and on ancillary chunks, and an allocator
// that refuses past the decode's allocation cap.
#include <spng.h>

#include <cstdlib>
#include <cstring>

#include "raster/image_decode.hpp"
#include "raster/image_decoders.hpp"

namespace qmd::raster {

namespace {

// libspng's allocator hooks take no context; the decode on this thread owns the count.
thread_local uint64_t t_allocated = 0;
constexpr size_t kHeader = 16;  // keeps the block's size, and malloc's alignment for what follows

void* capped_malloc(size_t size) {
  if (size > kMaxDecodeAllocation - t_allocated) return nullptr;
  auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
  if (!block) return nullptr;
  std::memcpy(block, &size, sizeof size);
  t_allocated += size;
  return block + kHeader;
}

void capped_free(void* ptr) {
  if (!ptr) return;
  auto* block = static_cast<unsigned char*>(ptr) - kHeader;
  size_t size;
  std::memcpy(&size, block, sizeof size);
  t_allocated -= size;
  std::free(block);
}

void* capped_realloc(void* ptr, size_t size) {
  if (!ptr) return capped_malloc(size);
  auto* block = static_cast<unsigned char*>(ptr) - kHeader;
  size_t old;
  std::memcpy(&old, block, sizeof old);
  if (size > old && size - old > kMaxDecodeAllocation - t_allocated) return nullptr;
  auto* grown = static_cast<unsigned char*>(std::realloc(block, size + kHeader));
  if (!grown) return nullptr;
  std::memcpy(grown, &size, sizeof size);
  t_allocated = t_allocated - old + size;
  return grown + kHeader;
}

void* capped_calloc(size_t count, size_t size) {
  if (size != 0 && count > SIZE_MAX / size) return nullptr;
  void* p = capped_malloc(count * size);
  if (p) std::memset(p, 0, count * size);
  return p;
}

struct SpngContext {
  spng_ctx* ctx;
  ~SpngContext() { spng_ctx_free(ctx); }
};

// Ancillary chunks are not used; these bound what reading past them may cost.
constexpr size_t kMaxChunkBytes = 16 * 1024 * 1024;
constexpr size_t kMaxChunkCache = 64 * 1024 * 1024;

}  // namespace

bool decode_png(std::span<const uint8_t> bytes, DecodeSink& sink) {
  spng_alloc alloc{capped_malloc, capped_realloc, capped_calloc, capped_free};
  SpngContext c{spng_ctx_new2(&alloc, 0)};
  if (!c.ctx) return false;
  spng_set_crc_action(c.ctx, SPNG_CRC_ERROR, SPNG_CRC_DISCARD);
  if (spng_set_image_limits(c.ctx, kMaxImagePixels, kMaxImagePixels) ||
      spng_set_chunk_limits(c.ctx, kMaxChunkBytes, kMaxChunkCache) ||
      spng_set_png_buffer(c.ctx, bytes.data(), bytes.size()))
    return false;
  spng_ihdr ihdr{};
  if (spng_get_ihdr(c.ctx, &ihdr)) return false;
  uint8_t* out = sink.pixels_for(ihdr.width, ihdr.height);
  if (!out) return false;
  size_t size = 0;
  if (spng_decoded_image_size(c.ctx, SPNG_FMT_RGBA8, &size) || size != size_t{ihdr.width} * ihdr.height * 4)
    return false;
  return spng_decode_image(c.ctx, out, size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) == 0;
}

}  // namespace qmd::raster
