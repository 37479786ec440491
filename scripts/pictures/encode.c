/* Encodes a binary PPM (P6, maxval 255) as a baseline JFIF JPEG through libjpeg.
 * usage: encode IN.ppm OUT.jpg QUALITY 420|444 OPTIMIZE(0|1) DENSITY_UNIT X_DENSITY Y_DENSITY
 * Only the JFIF APP0, tables, one interleaved scan and EOI are written. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <jpeglib.h>

/* Prints the reason after "encode: " on standard error and ends the process with status 1, so
   callers never handle a failed return. */
static void die(const char *what)
{
    fprintf(stderr, "encode: %s\n", what);
    exit(1);
}

/* Returns width*height*3 bytes of RGB, row after row, in a buffer the caller frees; a 2x3 image
   takes 18 bytes. */
static unsigned char *readPpm(const char *path, int *width, int *height)
{
    FILE *f = fopen(path, "rb");
    int maxval = 0;
    if (!f)
        die("cannot open input");
    if (fscanf(f, "P6 %d %d %d", width, height, &maxval) != 3 || maxval != 255 || *width <= 0 ||
        *height <= 0)
        die("input is not an 8-bit binary PPM");
    fgetc(f); /* the single whitespace after maxval */
    size_t size = (size_t)*width * (size_t)*height * 3;
    unsigned char *pixels = malloc(size);
    if (!pixels || fread(pixels, 1, size, f) != size)
        die("short PPM");
    fclose(f);
    return pixels;
}

int main(int argc, char **argv)
{
    if (argc != 9)
        die("usage: encode IN.ppm OUT.jpg QUALITY 420|444 OPTIMIZE DENSITY_UNIT XD YD");
    int width, height;
    unsigned char *pixels = readPpm(argv[1], &width, &height);
    FILE *out = fopen(argv[2], "wb");
    if (!out)
        die("cannot open output");

    struct jpeg_compress_struct cinfo;
    struct jpeg_error_mgr jerr;
    /* The standard error manager reports a libjpeg failure and exits, so the calls below are not
       checked. */
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, out);
    cinfo.image_width = (JDIMENSION)width;
    cinfo.image_height = (JDIMENSION)height;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo); /* YCbCr, JFIF header, baseline Huffman, no restarts */
    /* TRUE holds the scaled quantization values within baseline's 8-bit range for any QUALITY. */
    jpeg_set_quality(&cinfo, atoi(argv[3]), TRUE);

    /* Luma's factor: 2 for 420, so each chroma sample covers 2x2 luma samples, 1 for 444; any
       other word gives 0. */
    int h = strcmp(argv[4], "420") == 0 ? 2 : strcmp(argv[4], "444") == 0 ? 1 : 0;
    if (!h)
        die("sampling must be 420 or 444");
    cinfo.comp_info[0].h_samp_factor = h;
    cinfo.comp_info[0].v_samp_factor = h;
    for (int c = 1; c < 3; ++c) {
        cinfo.comp_info[c].h_samp_factor = 1;
        cinfo.comp_info[c].v_samp_factor = 1;
    }
    /* A nonzero OPTIMIZE builds Huffman tables for this image instead of the standard ones, at the
       cost of an extra pass. */
    cinfo.optimize_coding = atoi(argv[5]) ? TRUE : FALSE;
    cinfo.arith_code = FALSE;
    cinfo.restart_interval = 0;
    cinfo.restart_in_rows = 0;
    cinfo.write_JFIF_header = TRUE;
    cinfo.JFIF_major_version = 1;
    cinfo.JFIF_minor_version = 1;
    cinfo.density_unit = (UINT8)atoi(argv[6]);
    cinfo.X_density = (UINT16)atoi(argv[7]);
    cinfo.Y_density = (UINT16)atoi(argv[8]);
    cinfo.write_Adobe_marker = FALSE;

    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        /* Each row is width*3 bytes, so with width 100 scanline 2 starts at byte 600. */
        JSAMPROW row = pixels + (size_t)cinfo.next_scanline * (size_t)width * 3;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    /* Buffered output may fail only when the stream is closed, so this result is checked. */
    if (fclose(out) != 0)
        die("cannot write output");
    free(pixels);
    return 0;
}
