#include "core/model/traveltimes.h"

#include "core/model/constants.h"

#include <cmath>
#include <optional>
#include <vector>

namespace quorvel {
namespace {

// Values of the interfaces that every head wave uses, computed once per run. Index j is layer j's base;
// index 0 is the flat surface (dip 0).
struct Interfaces {
    std::vector<double> cosDip, sinDip, tanDip;
    std::vector<double> cosStep, sinStep; // of the angle between the base of layer j and the base of j - 1

    Interfaces(const ModelDocument& model, int last)
        : cosDip(last + 1, 1.0), sinDip(last + 1, 0.0), tanDip(last + 1, 0.0), cosStep(last + 1, 1.0),
          sinStep(last + 1, 0.0)
    {
        for (int j = 1; j <= last; ++j) {
            const double a = model.layers[j].dipr();
            cosDip[j] = std::cos(a);
            sinDip[j] = std::sin(a);
            tanDip[j] = std::tan(a);
            const double step = a - (j == 1 ? 0.0 : model.layers[j - 1].dipr());
            cosStep[j] = std::cos(step);
            sinStep[j] = std::sin(step);
        }
    }
};

struct HeadWave {
    double forwardIntercept, reverseIntercept;
    double forwardSlowness, reverseSlowness; // s/m: the inverse of the apparent speeds
};

// Scratch space for the ray angles of one head wave, kept across layers to avoid reallocation.
// The angles are carried as sine and cosine: every angle comes from an arcsine, so its cosine is not
// negative.
struct RayAngles {
    std::vector<double> sinTheta, cosTheta, sinPhi, cosPhi;
    explicit RayAngles(int last) : sinTheta(last + 1), cosTheta(last + 1), sinPhi(last + 1), cosPhi(last + 1)
    {
    }
};

bool validSine(double s)
{
    return std::fabs(s) <= 1.0; // false for NaN too
}

// The head wave along the top of layer k (k >= 2), whose upper neighbour m = k - 1 is strictly slower.
// theta is the leg going down from the forward shot, phi the leg coming up to the forward geophones; each is
// measured from the normal to the base of its layer, then from the vertical (X = theta + dip, Y = phi - dip).
// No head wave when an arcsine argument leaves [-1, 1]: the ray cannot return to the surface.
std::optional<HeadWave> headWave(const ModelDocument& model, const Interfaces& g, RayAngles& r, int k,
                                 double length)
{
    const auto& layers = model.layers;
    const int m = k - 1;
    const double critical = layers[m].velocity / layers[k].velocity;
    if (!validSine(critical))
        return std::nullopt;
    r.sinTheta[m] = r.sinPhi[m] = critical;
    r.cosTheta[m] = r.cosPhi[m] = std::sqrt(1 - critical * critical);

    // Snell's law across every interface above, from the dipping base of b up to that of b - 1.
    for (int b = m; b >= 2; --b) {
        const double ratio = layers[b - 1].velocity / layers[b].velocity;
        const double st = ratio * (r.sinTheta[b] * g.cosStep[b] + r.cosTheta[b] * g.sinStep[b]);
        const double sp = ratio * (r.sinPhi[b] * g.cosStep[b] - r.cosPhi[b] * g.sinStep[b]);
        if (!validSine(st) || !validSine(sp))
            return std::nullopt;
        r.sinTheta[b - 1] = st;
        r.cosTheta[b - 1] = std::sqrt(1 - st * st);
        r.sinPhi[b - 1] = sp;
        r.cosPhi[b - 1] = std::sqrt(1 - sp * sp);
    }

    double tf = 0;
    double tr = 0;
    for (int j = 1; j <= m; ++j) {
        const double cosX = r.cosTheta[j] * g.cosDip[j] - r.sinTheta[j] * g.sinDip[j];
        const double cosY = r.cosPhi[j] * g.cosDip[j] + r.sinPhi[j] * g.sinDip[j];
        const double h = layers[j].thickness;
        const double underReverseShot = h + (g.tanDip[j - 1] - g.tanDip[j]) * length;
        tf += h * (cosX + cosY) / layers[j].velocity;
        tr += underReverseShot * (cosX + cosY) / layers[j].velocity;
    }
    const double sinY1 = r.sinPhi[1] * g.cosDip[1] - r.cosPhi[1] * g.sinDip[1];
    const double sinX1 = r.sinTheta[1] * g.cosDip[1] + r.cosTheta[1] * g.sinDip[1];
    const HeadWave wave{tf, tr, sinY1 / layers[1].velocity, sinX1 / layers[1].velocity};
    if (!std::isfinite(wave.forwardIntercept) || !std::isfinite(wave.reverseIntercept) ||
        !std::isfinite(wave.forwardSlowness) || !std::isfinite(wave.reverseSlowness))
        return std::nullopt;
    return wave;
}

// Sets layer k's branches; returns the head wave when there is one.
std::optional<HeadWave> refreshLayer(ModelDocument& model, const Interfaces& g, RayAngles& r, int k,
                                     double length)
{
    layer& target = model.layers[k];
    if (k == 1) {
        target.forwardIntercept = target.reverseIntercept = 0;
        target.forwardSpeed = target.reverseSpeed = target.velocity;
        return std::nullopt;
    }
    std::optional<HeadWave> wave;
    if (model.layers[k - 1].velocity < target.velocity)
        wave = headWave(model, g, r, k, length);
    if (!wave) {
        // The speeds of an earlier head wave stay, as the line fits expect.
        target.forwardIntercept = target.reverseIntercept = 0;
        return std::nullopt;
    }
    target.forwardIntercept = wave->forwardIntercept;
    target.reverseIntercept = wave->reverseIntercept;
    target.forwardSpeed = 1 / wave->forwardSlowness;
    target.reverseSpeed = 1 / wave->reverseSlowness;
    return wave;
}

} // namespace

void calculateTimes(ModelDocument& model)
{
    const int n = model.layerCount();
    if (n < 1)
        return;
    const Interfaces g(model, n);
    RayAngles angles(n);
    const double length = model.profileLength();

    // Only the branches of existing head waves are kept, shallowest first, in plain arrays for the inner
    // loop.
    std::vector<double> forwardIntercept, forwardSlowness, reverseIntercept, reverseSlowness;
    forwardIntercept.reserve(n);
    forwardSlowness.reserve(n);
    reverseIntercept.reserve(n);
    reverseSlowness.reserve(n);
    refreshLayer(model, g, angles, 1, length);
    for (int k = 2; k <= n; ++k) {
        if (const auto wave = refreshLayer(model, g, angles, k, length)) {
            forwardIntercept.push_back(wave->forwardIntercept);
            forwardSlowness.push_back(wave->forwardSlowness);
            reverseIntercept.push_back(wave->reverseIntercept);
            reverseSlowness.push_back(wave->reverseSlowness);
        }
    }

    // First arrivals: strict comparisons, shallower head waves first and the direct wave last, so of equal
    // times the first met stays.
    const std::size_t waves = forwardIntercept.size();
    const double v1 = model.layers[1].velocity;
    const std::size_t count = model.phones.empty() ? 0 : model.phones.size() - 1;
    for (std::size_t i = 1; i <= count; ++i) {
        const double x = std::fabs(model.phones[i].x);
        double forward = noArrivalTime;
        double reverse = noArrivalTime;
        for (std::size_t w = 0; w < waves; ++w) {
            const double tf = x * forwardSlowness[w] + forwardIntercept[w];
            const double tr = x * reverseSlowness[w] + reverseIntercept[w];
            forward = tf < forward ? tf : forward;
            reverse = tr < reverse ? tr : reverse;
        }
        const double direct = x / v1;
        model.phones[i].forwardTime = direct < forward ? direct : forward;
        model.phones[count + 1 - i].reverseTime = direct < reverse ? direct : reverse;
    }
}

void setLayerTimes(ModelDocument& model, int k)
{
    if (k < 1 || k > model.layerCount())
        return;
    const Interfaces g(model, k);
    RayAngles angles(k);
    refreshLayer(model, g, angles, k, model.profileLength());
}

} // namespace quorvel
