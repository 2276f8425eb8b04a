// JPEG through libjpeg-turbo. Its error exit is a longjmp: it lands in decode_jpeg_frames, whose
// frame and the library's own are the only ones it crosses, so no C++ object is skipped. Messages
// and warnings go nowhere; the memory the library manages is capped, and so are the scans of a
// progressive file (each of which costs a pass over the whole coefficient buffer).
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

#include "raster/image_decode.hpp"
#include "raster/image_decoders.hpp"

namespace qmd::raster {

namespace {

constexpr int kMaxScans = 500;

struct JpegErrors {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

[[noreturn]] void fail_exit(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<JpegErrors*>(cinfo->err)->jump, 1); }
void no_output(j_common_ptr) {}
void no_emit(j_common_ptr, int) {}

void scan_limit(j_common_ptr cinfo) {
  if (cinfo->is_decompressor && reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans)
    fail_exit(cinfo);
}

// Adobe's CMYK is stored inverted (255 is no ink); a file without its marker stores ink.
void cmyk_row_to_rgba(uint8_t* row, JDIMENSION width, bool inverted) {
  for (JDIMENSION x = 0; x < width; ++x) {
    uint8_t* p = row + size_t{x} * 4;
    const uint32_t k = inverted ? p[3] : 255 - p[3];
    for (int c = 0; c < 3; ++c) {
      const uint32_t v = (inverted ? p[c] : 255 - p[c]) * k;
      p[c] = static_cast<uint8_t>((v + 128 + ((v + 128) >> 8)) >> 8);
    }
    p[3] = 255;
  }
}

// Everything that may longjmp runs here; locals are plain C values.
bool decode_jpeg_frames(jpeg_decompress_struct* cinfo, JpegErrors* errors, const uint8_t* data, size_t size,
                        DecodeSink* sink) {
  if (setjmp(errors->jump)) return false;
  jpeg_mem_src(cinfo, data, static_cast<unsigned long>(size));
  jpeg_read_header(cinfo, TRUE);
  const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
  cinfo->out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
  uint8_t* out = sink->pixels_for(cinfo->image_width, cinfo->image_height);
  if (!out) return false;
  jpeg_start_decompress(cinfo);
  if (cinfo->output_width != cinfo->image_width || cinfo->output_height != cinfo->image_height ||
      cinfo->output_components != 4)
    return false;
  const size_t stride = size_t{cinfo->output_width} * 4;
  while (cinfo->output_scanline < cinfo->output_height) {
    JSAMPROW row = out + stride * cinfo->output_scanline;
    if (jpeg_read_scanlines(cinfo, &row, 1) != 1) return false;
    if (cmyk) cmyk_row_to_rgba(row, cinfo->output_width, cinfo->saw_Adobe_marker);
  }
  jpeg_finish_decompress(cinfo);
  return true;
}

}  // namespace

bool decode_jpeg(std::span<const uint8_t> bytes, DecodeSink& sink) {
  jpeg_decompress_struct cinfo{};
  JpegErrors errors{};
  cinfo.err = jpeg_std_error(&errors.mgr);
  errors.mgr.error_exit = fail_exit;
  errors.mgr.output_message = no_output;
  errors.mgr.emit_message = no_emit;
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  cinfo.mem->max_memory_to_use = static_cast<long>(kMaxDecodeAllocation);
  jpeg_progress_mgr progress{};
  progress.progress_monitor = scan_limit;
  cinfo.progress = &progress;
  const bool ok = decode_jpeg_frames(&cinfo, &errors, bytes.data(), bytes.size(), &sink);
  jpeg_destroy_decompress(&cinfo);
  return ok;
}

}  // namespace qmd::raster
