/*
 * Connects CImage to libjpeg. Decoding reads the header first, lets CImage allocate a buffer of
 * that size, and then decodes scanlines straight into its padded BGR rows. Encoding reads those
 * rows in place into a memory buffer that libjpeg allocates and the caller frees. Fatal libjpeg
 * errors longjmp back to the setjmp of the helper that is running, which then returns false;
 * warnings are discarded.
 */
#include "platform/imaging/Image.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace
{
// libjpeg reports fatal errors through error_exit, which must not return:
// jump back to the call that set the jump buffer. The functions that set it
// keep no objects with destructors alive across the jump.
struct JumpingErrorManager
{
    // Must stay the first member: libjpeg passes back a pointer to it, and JumpOnError casts that
    // pointer to the whole struct.
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

void JumpOnError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JumpingErrorManager*>(info->err)->jump, 1);
}

void IgnoreMessage(j_common_ptr)
{
}

jpeg_error_mgr* InstallErrorManager(JumpingErrorManager& errors)
{
    // jpeg_std_error fills in libjpeg's default handlers; only the fatal-error and message hooks
    // are replaced.
    jpeg_error_mgr* base = jpeg_std_error(&errors.base);
    errors.base.error_exit = JumpOnError;
    errors.base.output_message = IgnoreMessage; // warnings would go to stderr
    return base;
}

// Reads the header; returns the size the caller must allocate.
bool ReadHeader(jpeg_decompress_struct& decoder, JumpingErrorManager& errors, const void* data, size_t size, int& width,
                int& height)
{
    // setjmp returns 0 now and nonzero when a libjpeg error jumps back, which turns that error
    // into false.
    if (setjmp(errors.jump))
        return false;
    jpeg_create_decompress(&decoder);
    // jpeg_mem_src takes an unsigned long, which is why LoadJpeg refuses sizes above MAXDWORD.
    jpeg_mem_src(&decoder, static_cast<const unsigned char*>(data), static_cast<unsigned long>(size));
    if (jpeg_read_header(&decoder, TRUE) != JPEG_HEADER_OK)
        return false;
    // Asking for BGR output makes the decoded rows match the stored pixel order with no
    // conversion.
    decoder.out_color_space = JCS_EXT_BGR;
    width = static_cast<int>(decoder.image_width);
    height = static_cast<int>(decoder.image_height);
    return true;
}

bool ReadPixels(jpeg_decompress_struct& decoder, JumpingErrorManager& errors, unsigned char* pixels, size_t stride)
{
    if (setjmp(errors.jump))
        return false;
    jpeg_start_decompress(&decoder);
    // Any output other than three bytes per pixel would not fit the rows allocated for it.
    if (decoder.output_components != 3)
        return false;
    while (decoder.output_scanline < decoder.output_height)
    {
        // Each scanline lands at the start of its own padded row, so the decoder writes straight
        // into the image buffer.
        JSAMPROW row = pixels + stride * decoder.output_scanline;
        jpeg_read_scanlines(&decoder, &row, 1);
    }
    jpeg_finish_decompress(&decoder);
    return true;
}

bool Encode(const unsigned char* pixels, size_t stride, int width, int height, int quality, unsigned char** out,
            unsigned long* outSize)
{
    jpeg_compress_struct encoder = {};
    JumpingErrorManager errors;
    encoder.err = InstallErrorManager(errors);
    // After a jump the encoder is destroyed here; the output buffer is left for SaveJpeg to free.
    if (setjmp(errors.jump))
    {
        jpeg_destroy_compress(&encoder);
        return false;
    }
    jpeg_create_compress(&encoder);
    jpeg_mem_dest(&encoder, out, outSize);
    encoder.image_width = static_cast<JDIMENSION>(width);
    encoder.image_height = static_cast<JDIMENSION>(height);
    encoder.input_components = 3;
    encoder.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&encoder);
    // TRUE limits the quantisation tables to values that baseline decoders accept.
    jpeg_set_quality(&encoder, quality, TRUE);
    jpeg_start_compress(&encoder, TRUE);
    while (encoder.next_scanline < encoder.image_height)
    {
        JSAMPROW row = const_cast<unsigned char*>(pixels + stride * encoder.next_scanline);
        jpeg_write_scanlines(&encoder, &row, 1);
    }
    jpeg_finish_compress(&encoder);
    jpeg_destroy_compress(&encoder);
    return true;
}
} // namespace

bool CImage::LoadJpeg(const void* data, size_t size)
{
    Clear();
    if (!data || size == 0 || size > MAXDWORD)
        return false;
    jpeg_decompress_struct decoder = {};
    JumpingErrorManager errors;
    decoder.err = InstallErrorManager(errors);
    int width = 0;
    int height = 0;
    // Short-circuiting keeps the order header, allocation, pixels; Allocate rejects a header whose
    // size is zero or above 65535.
    bool ok = ReadHeader(decoder, errors, data, size, width, height) && Allocate(width, height) &&
              ReadPixels(decoder, errors, m_pixels.data(), StrideOf(width));
    // The decoder is destroyed on success and on failure alike, after any jump has already
    // returned.
    jpeg_destroy_decompress(&decoder);
    if (!ok)
        Clear();
    return ok;
}

bool CImage::SaveJpeg(const wchar_t* path, int quality) const
{
    if (!IsValid() || quality < 1 || quality > 100)
        return false;
    unsigned char* encoded = nullptr;
    unsigned long encodedSize = 0;
    bool ok = Encode(m_pixels.data(), StrideOf(m_width), m_width, m_height, quality, &encoded, &encodedSize) &&
              WriteWholeFile(path, encoded, encodedSize);
    std::free(encoded); // jpeg_mem_dest's buffer, also after a failure
    return ok;
}
