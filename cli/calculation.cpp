/*
 * Runs the window's calculation for one pair and fills a TCalcResult: shape checks first, then the
 * area of each valid shape, then the overlap only when both are valid. A timed run points the
 * global overlapDisplay at a capture object so the engine's reported time lands in the result. The
 * overlap's corners are copied from the global overlapPoly afterwards.
 */
#include "calculation.h"

#include "polyRecord.h"

namespace {

// The timed run reports its time here; there is no plot to mark.
class TTimeCapture : public TOverlapDisplay {
public:
    void showProcTime(const std::string &text) override { procTime = text; }
    void MarkOverlapCorners() override {}
    std::string procTime;
};

const std::string kWrongShape = "wrong shape";

} // namespace

const std::string &TCalcResult::failure() const { return error.empty() ? kWrongShape : error; }

void calculate(const TPolygon &A, const TPolygon &B, bool timed, TCalcResult &result)
{
    // Reset first, so that values from the previous pair never survive an early return or an
    // engine error.
    result = TCalcResult{};
    result.AshapeOK = loadedShapeOK(A);
    result.BshapeOK = loadedShapeOK(B);
    try {
        if (result.AshapeOK)
            result.areaA = PolyArea(A);
        if (result.BshapeOK)
            result.areaB = PolyArea(B);
        if (!(result.AshapeOK && result.BshapeOK))
            return;
        double area = 0;
        if (timed) {
            TTimeCapture capture;
            TOverlapDisplay *const previous = overlapDisplay;
            overlapDisplay = &capture;
            try {
                area = CalcOverlap(A, B);
            } catch (...) {
                // Restored on an error too; otherwise later runs would report to a capture object
                // that no longer exists.
                overlapDisplay = previous;
                throw;
            }
            overlapDisplay = previous;
            result.procTime = capture.procTime;
        } else {
            area = OverlapArea(A, B);
        }
        result.overlap = area;
        // Corners are copied only when there are at least 3, so corners.count stays 0 otherwise.
        if (overlapPoly.count >= 3)
            result.corners = overlapPoly;
    } catch (const TRunError &e) {
        result.error = e.what();
    }
}
