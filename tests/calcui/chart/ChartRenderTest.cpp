// Chart data and drawing without a display: running totals, series values, the layout's mapping
// between values and pixels, what is drawn for each kind of chart, and the cairo picture.

#include "reports/chart/ChartRender.h"
#include "reports/chart/CairoChartPainter.h"
#include "reports/chart/ChartData.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

using namespace chart;

namespace
{

// Records what the chart draws; text is 6 pixels per character and 10 high.
class RecordingPainter : public ChartPainter
{
  public:
    struct Stroke {
        Rgb colour;
        double width;
        bool dotted;
        std::vector<PointD> points;
    };
    struct Fill {
        RectD rect;
        Rgb colour;
    };
    std::vector<Stroke> polylines;
    std::vector<Fill> rects;
    std::vector<std::wstring> texts;
    int polygons = 0;

    void SetPen(Rgb colour, double width, bool dotted) override { pen = {colour, width, dotted, {}}; }
    void Line(double, double, double, double) override {}
    void Polyline(const std::vector<PointD>& points) override
    {
        Stroke s = pen;
        s.points = points;
        polylines.push_back(s);
    }
    void FillRect(const RectD& rect, Rgb fill, bool) override { rects.push_back({rect, fill}); }
    void FillPolygon(const std::vector<PointD>&, Rgb) override { ++polygons; }
    void Text(const std::wstring& text, double, double, Rgb, bool) override { texts.push_back(text); }
    TextSize Measure(const std::wstring& text) override { return {6.0 * text.size(), 10}; }
    void Clip(const RectD&) override {}
    void ResetClip() override {}

  private:
    Stroke pen;
};

bool HasText(const RecordingPainter& p, const std::wstring& text)
{
    return std::find(p.texts.begin(), p.texts.end(), text) != p.texts.end();
}

} // namespace

TEST(ChartData, BarValuesBecomeRunningTotalsPerCategory)
{
    // 2 categories x 2 series, values 1, 2, 3, 4 given category by category: category 0 carries
    // 1 and 1 + 2 = 3, category 1 carries 3 and 3 + 4 = 7.
    ChartData data;
    ASSERT_TRUE(SetRunningTotals(data, 2, 2, {1, 2, 3, 4}));
    ASSERT_EQ(data.series.size(), 2u);
    EXPECT_EQ(data.series[0].y, (std::vector<double>{1, 3}));
    EXPECT_EQ(data.series[1].y, (std::vector<double>{3, 7}));

    // A count that is not categories x series leaves the chart without data.
    ChartData other;
    EXPECT_FALSE(SetRunningTotals(other, 2, 2, {1, 2, 3}));
    EXPECT_TRUE(other.series.empty());
}

TEST(ChartData, SeriesValuesFromListTexts)
{
    ChartData data;
    ASSERT_TRUE(data.SetSeriesValues(1, L"(1.5,2;3)"));
    ASSERT_EQ(data.series.size(), 2u); // series 0 made empty in front of it
    EXPECT_EQ(data.series[1].y, (std::vector<double>{1.5, 2, 3}));
    EXPECT_FALSE(data.SetSeriesValues(1, L"(4,5"));
    EXPECT_EQ(data.series[1].y, (std::vector<double>{1.5, 2, 3})); // unchanged

    data.SetValue(3, 0, 9);
    EXPECT_EQ(data.series[0].y, (std::vector<double>{0, 0, 0, 9}));
    data.SetXLabel(5, L"Jun");
    EXPECT_EQ(data.CategoryCount(), 6u);

    data.Clear();
    EXPECT_TRUE(data.series.empty());
    EXPECT_EQ(data.CategoryCount(), 0u);
}

TEST(ChartLayout, ValuesAndPixelsMapBothWays)
{
    ChartData data;
    data.kind = ChartKind::XY;
    data.AddPoint(0, 0, 0);
    data.AddPoint(0, 10, 100);
    RecordingPainter painter;
    const ChartLayout layout = LayoutChart(data, painter, 400, 300);

    // The plot lies inside the display band (top 90 % by default).
    EXPECT_GE(layout.plot.left, 0);
    EXPECT_LE(layout.plot.right, 400);
    EXPECT_LE(layout.plot.bottom, 270);
    EXPECT_GT(layout.plot.Width(), 200);
    // The axes hold the data: 0..10 and 0..100.
    EXPECT_DOUBLE_EQ(layout.xScale.min, 0);
    EXPECT_DOUBLE_EQ(layout.xScale.max, 10);
    EXPECT_DOUBLE_EQ(layout.yScale.max, 100);
    // The ends of each axis are the plot's edges; y grows upwards.
    EXPECT_DOUBLE_EQ(layout.XToPixel(0), layout.plot.left);
    EXPECT_DOUBLE_EQ(layout.XToPixel(10), layout.plot.right);
    EXPECT_DOUBLE_EQ(layout.YToPixel(0), layout.plot.bottom);
    EXPECT_DOUBLE_EQ(layout.YToPixel(100), layout.plot.top);
    EXPECT_NEAR(layout.XToPixel(5), (layout.plot.left + layout.plot.right) / 2, 1e-9);
    EXPECT_NEAR(layout.PixelToX(layout.XToPixel(3.7)), 3.7, 1e-9);
    EXPECT_NEAR(layout.PixelToY(layout.YToPixel(42)), 42, 1e-9);
}

TEST(ChartLayout, TinyAreaKeepsAPlot)
{
    ChartData data;
    data.SetValue(0, 0, 1);
    data.text = L"A title";
    data.SetAxisTitles(L"x", L"y");
    RecordingPainter painter;
    for (double size : {0.0, 1.0, 5.0}) {
        const ChartLayout layout = LayoutChart(data, painter, size, size);
        EXPECT_GE(layout.plot.Width(), 1);
        EXPECT_GE(layout.plot.Height(), 1);
        EXPECT_TRUE(std::isfinite(layout.YToPixel(1)));
        EXPECT_TRUE(std::isfinite(layout.PixelToY(0)));
    }
}

TEST(ChartDraw, LineChartPutsCategoryValuesAtSlotMiddles)
{
    ChartData data;
    data.legend = true;
    for (int i = 0; i < 4; ++i)
        data.SetXLabel(i, std::wstring(1, wchar_t(L'A' + i)));
    data.SetSeriesValues(0, L"(0,5,10,NaN)");
    data.SetSeriesName(0, L"Load");
    RecordingPainter painter;
    const ChartLayout layout = DrawChart(data, painter, 400, 300);

    // Value axis 0..10; four categories, each a quarter of the plot's width.
    ASSERT_EQ(layout.categories, 4u);
    EXPECT_DOUBLE_EQ(layout.yScale.max, 10);
    const double quarter = layout.plot.Width() / 4;
    ASSERT_EQ(painter.polylines.size(), 1u);
    const auto& pts = painter.polylines[0].points;
    ASSERT_EQ(pts.size(), 3u); // the value that is no number is left out
    EXPECT_NEAR(pts[0].x, layout.plot.left + quarter / 2, 1e-9);
    EXPECT_NEAR(pts[2].x, layout.plot.left + 2.5 * quarter, 1e-9);
    EXPECT_NEAR(pts[0].y, layout.plot.bottom, 1e-9);
    EXPECT_NEAR(pts[1].y, (layout.plot.top + layout.plot.bottom) / 2, 1e-9);
    EXPECT_NEAR(pts[2].y, layout.plot.top, 1e-9);
    EXPECT_EQ(painter.polylines[0].colour, PaletteColour(0));
    EXPECT_TRUE(HasText(painter, L"A"));
    EXPECT_TRUE(HasText(painter, L"D"));
    EXPECT_TRUE(HasText(painter, L"Load")); // legend entry
    EXPECT_TRUE(HasText(painter, L"10"));   // top tick
}

TEST(ChartDraw, HorizontalBarsReachTheirRunningTotals)
{
    ChartData data;
    data.kind = ChartKind::HorizontalBar;
    data.SetXLabel(0, L"Wall");
    data.SetXLabel(1, L"Roof");
    data.SetSeriesName(0, L"a");
    data.SetSeriesName(1, L"b");
    ASSERT_TRUE(SetRunningTotals(data, 2, 2, {1, 2, 3, 4}));
    RecordingPainter painter;
    const ChartLayout layout = DrawChart(data, painter, 400, 300);

    // Value axis along x holds 0..7: 7/8 = 0.875 -> step 1, 0..7; bars start at 0.
    EXPECT_DOUBLE_EQ(layout.xScale.min, 0);
    EXPECT_DOUBLE_EQ(layout.xScale.max, 7);
    std::vector<RectD> bars;
    for (const auto& f : painter.rects)
        if (f.colour == PaletteColour(0) || f.colour == PaletteColour(1))
            if (layout.plot.Contains(f.rect.left, f.rect.top))
                bars.push_back(f.rect);
    ASSERT_EQ(bars.size(), 4u);
    // Drawn series by series: series 0 in categories 0 and 1, then series 1.
    const double expectedEnds[] = {1, 3, 3, 7};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(bars[k].left, layout.XToPixel(0), 1e-9);
        EXPECT_NEAR(bars[k].right, layout.XToPixel(expectedEnds[k]), 1e-9);
    }
    // Category 0 is the upper slot; its two bars lie within it, series 1 under series 0.
    EXPECT_LT(bars[0].bottom, layout.plot.top + layout.plot.Height() / 2);
    EXPECT_GT(bars[1].top, layout.plot.top + layout.plot.Height() / 2);
    EXPECT_NEAR(bars[2].top, bars[0].bottom, 1e-9);
}

TEST(ChartDraw, XYSegmentsKeepTheirStyle)
{
    ChartData data;
    data.kind = ChartKind::XY;
    data.AddPoint(0, 1, 1);
    data.AddPoint(0, 2, 4);
    data.SeriesAt(0).hasStyle = true;
    data.SeriesAt(0).style = {Rgb{10, 20, 30}, 2.0, true, Marker::Diamond};
    RecordingPainter painter;
    DrawChart(data, painter, 300, 200);
    ASSERT_EQ(painter.polylines.size(), 1u);
    EXPECT_EQ(painter.polylines[0].colour, (Rgb{10, 20, 30}));
    EXPECT_DOUBLE_EQ(painter.polylines[0].width, 2.0);
    EXPECT_TRUE(painter.polylines[0].dotted);
    EXPECT_EQ(painter.polygons, 2); // a diamond at each point
}

TEST(ChartDraw, EmptyAndZeroChartsDrawAxesOnly)
{
    for (ChartKind kind : {ChartKind::Line, ChartKind::HorizontalBar, ChartKind::XY}) {
        SCOPED_TRACE(int(kind));
        ChartData empty;
        empty.kind = kind;
        empty.legend = true;
        RecordingPainter painter;
        const ChartLayout layout = DrawChart(empty, painter, 200, 100);
        EXPECT_TRUE(painter.polylines.empty());
        EXPECT_DOUBLE_EQ(layout.yScale.max - layout.yScale.min > 0 ? 1 : 0, 1);

        ChartData zeros;
        zeros.kind = kind;
        if (kind == ChartKind::XY) {
            zeros.AddPoint(0, 0, 0);
            zeros.AddPoint(0, 0, 0);
        } else {
            zeros.SetSeriesValues(0, L"(0,0,0)");
        }
        RecordingPainter zeroPainter;
        const ChartLayout zl = DrawChart(zeros, zeroPainter, 200, 100);
        // 0..1 on the value axes, every coordinate a finite pixel.
        const AxisScale& value = kind == ChartKind::HorizontalBar ? zl.xScale : zl.yScale;
        EXPECT_DOUBLE_EQ(value.min, 0);
        EXPECT_DOUBLE_EQ(value.max, 1);
        for (const auto& s : zeroPainter.polylines)
            for (const auto& p : s.points)
                EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    }
}

TEST(ChartPicture, CairoDrawsSeriesOnAWhiteBackground)
{
    ChartData data;
    data.SetSeriesValues(0, L"(1,3,2,5)");
    data.SeriesAt(0).hasStyle = true;
    data.SeriesAt(0).style = {Rgb{255, 0, 0}, 3.0, false, Marker::None};
    const ChartImage image = RenderChartImage(data, 320, 200);
    ASSERT_EQ(image.width, 320);
    ASSERT_EQ(image.height, 200);
    EXPECT_EQ(image.At(0, 0), 0xFFFFFFu);
    EXPECT_EQ(image.At(319, 199), 0xFFFFFFu);
    int red = 0, dark = 0;
    for (uint32_t p : image.pixels) {
        red += ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) < 60 && (p & 0xFF) < 60;
        dark += p == 0x000000u;
    }
    EXPECT_GT(red, 100);  // the thick red line
    EXPECT_GT(dark, 100); // the axis frame

    // An empty chart still draws its frame and nothing red.
    const ChartImage empty = RenderChartImage(ChartData{}, 100, 60);
    int emptyRed = 0;
    for (uint32_t p : empty.pixels)
        emptyRed += ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) < 60;
    EXPECT_EQ(emptyRed, 0);
}

TEST(ChartPicture, BitmapFileLayout)
{
    // 3 x 2 pixels: rows are 9 bytes padded to 12, written bottom row first as blue, green, red.
    ChartImage image;
    image.width = 3;
    image.height = 2;
    image.pixels = {0x112233, 0x445566, 0x778899, 0xAABBCC, 0xDDEEFF, 0x010203};
    const std::vector<unsigned char> bmp = EncodeBmp(image);
    ASSERT_EQ(bmp.size(), 54u + 24u);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    auto le32 = [&](size_t at) { return bmp[at] | bmp[at + 1] << 8 | bmp[at + 2] << 16 | uint32_t(bmp[at + 3]) << 24; };
    EXPECT_EQ(le32(2), 78u);  // file size
    EXPECT_EQ(le32(10), 54u); // pixel offset
    EXPECT_EQ(le32(14), 40u); // info header
    EXPECT_EQ(le32(18), 3u);
    EXPECT_EQ(le32(22), 2u);
    EXPECT_EQ(bmp[28], 24); // bits per pixel
    // First stored row is the bottom one: 0xAABBCC -> CC BB AA.
    EXPECT_EQ(bmp[54], 0xCC);
    EXPECT_EQ(bmp[55], 0xBB);
    EXPECT_EQ(bmp[56], 0xAA);
    EXPECT_EQ(bmp[54 + 9], 0); // padding
    // Second stored row is the top one: 0x112233 -> 33 22 11.
    EXPECT_EQ(bmp[66], 0x33);
    EXPECT_EQ(bmp[68], 0x11);
}

TEST(ChartPicture, SavedAsBitmapOrPngByExtension)
{
    testsupport::TempAppFolder folder;
    const std::filesystem::path dir = folder.path();
    ChartData data;
    data.SetSeriesValues(0, L"(1,2)");
    auto head = [](const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {}).substr(0, 8);
    };
    ASSERT_TRUE(SaveChartPicture(data, 200, 100, (dir / "chart.dib").wstring()));
    EXPECT_EQ(head(dir / "chart.dib").substr(0, 2), "BM");
    EXPECT_EQ(std::filesystem::file_size(dir / "chart.dib"), 54u + 200u * 3u * 100u);
    ASSERT_TRUE(SaveChartPicture(data, 200, 100, (dir / "chart.png").wstring()));
    EXPECT_EQ(head(dir / "chart.png"), std::string("\x89PNG\r\n\x1a\n"));

    // A folder that does not exist: refused with the file named, nothing thrown.
    std::wstring error;
    EXPECT_FALSE(SaveChartPicture(data, 10, 10, (dir / "missing" / "chart.dib").wstring(), &error));
    EXPECT_NE(error.find(L"chart.dib"), std::wstring::npos);
}

TEST(ChartData, XYListsArePairs)
{
    ChartData data;
    data.kind = ChartKind::XY;
    ASSERT_TRUE(data.SetSeriesValues(0, L"(0,1.5,2,3.5,4)"));
    EXPECT_EQ(data.series[0].x, (std::vector<double>{0, 2}));
    EXPECT_EQ(data.series[0].y, (std::vector<double>{1.5, 3.5})); // the odd 4 has no partner
}
