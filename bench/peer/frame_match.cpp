// Holds two pictures of one scene against each other region by region: both are cut
// into a grid of equal regions, and in each region the mean of every colour channel
// of the one picture may differ from the other's by at most a limit (1.5 levels of
// 255 unless given). Alike in that sense, the frames of bench_renderer_boxes and of a
// peer engine show the same boxes in the same places and colours, so that their
// frame times compare the same work; a single pixel may still differ (edges, the
// rasterisers' rounding).
//
// Usage: bench_frame_match A.png B.png [limit [columns rows]]
// Prints the largest difference and the region it is in; exits 0 when every region
// is within the limit, 1 when one is not, 2 when a picture cannot be read or the two
// differ in size.
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
};

bool load(const char* path, picture& into)
{
    int channels = 0;
    unsigned char* pixels = stbi_load(path, &into.width, &into.height, &channels, 3);
    if (!pixels) {
        std::fprintf(stderr, "frame_match: cannot read %s\n", path);
        return false;
    }
    into.rgb.assign(pixels, pixels + std::size_t(into.width) * std::size_t(into.height) * 3);
    stbi_image_free(pixels);
    return true;
}

// The mean of each channel over the pixels [x0, x1) x [y0, y1).
void region_means(const picture& p, int x0, int y0, int x1, int y1, double means[3])
{
    double sums[3] = {0, 0, 0};
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            for (int c = 0; c < 3; ++c)
                sums[c] += p.rgb[(std::size_t(y) * std::size_t(p.width) + std::size_t(x)) * 3 + std::size_t(c)];
    const double count = double(x1 - x0) * double(y1 - y0);
    for (int c = 0; c < 3; ++c)
        means[c] = count > 0 ? sums[c] / count : 0.0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_frame_match A.png B.png [limit [columns rows]]\n");
        return 2;
    }
    const double limit = argc > 3 ? std::atof(argv[3]) : 1.5;
    const int columns = argc > 5 ? std::max(1, std::atoi(argv[4])) : 16;
    const int rows = argc > 5 ? std::max(1, std::atoi(argv[5])) : 10;
    picture a, b;
    if (!load(argv[1], a) || !load(argv[2], b))
        return 2;
    if (a.width != b.width || a.height != b.height) {
        std::fprintf(stderr, "frame_match: %d x %d against %d x %d\n", a.width, a.height, b.width, b.height);
        return 2;
    }
    double worst = 0.0, mean = 0.0;
    int worst_column = 0, worst_row = 0, over = 0;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const int x0 = column * a.width / columns, x1 = (column + 1) * a.width / columns;
            const int y0 = row * a.height / rows, y1 = (row + 1) * a.height / rows;
            double ma[3], mb[3];
            region_means(a, x0, y0, x1, y1, ma);
            region_means(b, x0, y0, x1, y1, mb);
            double difference = 0.0;
            for (int c = 0; c < 3; ++c)
                difference = std::max(difference, std::abs(ma[c] - mb[c]));
            mean += difference;
            if (difference > limit)
                ++over;
            if (difference > worst) {
                worst = difference;
                worst_column = column;
                worst_row = row;
            }
        }
    }
    mean /= double(rows * columns);
    std::printf("frame_match: %s against %s: largest %.2f levels (region %d,%d of %dx%d), mean %.2f, %d over %.2f\n",
                argv[1], argv[2], worst, worst_column, worst_row, columns, rows, mean, over, limit);
    return over == 0 ? 0 : 1;
}
