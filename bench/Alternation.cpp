/*
 * Runs two callables in turn and reduces their figures to medians and to the quartiles of the
 * ratios taken run by run, so that each ratio compares neighbours in time.
 */
#include "Alternation.h"

#include "Interruption.h"

#include <algorithm>
#include <vector>

namespace {

// The value below which `fraction` of the values lie, interpolating between neighbours.
double quantile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    // Needs at least one value. With four values the median sits at 0.5 * 3 = 1.5, halfway between
    // the second and the third.
    const double position = fraction * static_cast<double>(values.size() - 1);
    const auto below = static_cast<std::size_t>(position);
    // Keeps fraction 1, or a single value, inside the vector.
    const std::size_t above = std::min(below + 1, values.size() - 1);
    return values[below] + (values[above] - values[below]) * (position - static_cast<double>(below));
}

} // namespace

Comparison Alternate(int repetitions, const std::function<double()>& measured, const std::function<double()>& reference)
{
    ThrowIfInterrupted();
    measured();
    reference();
    std::vector<double> measuredValues;
    std::vector<double> referenceValues;
    std::vector<double> pairedRatios;
    for (int index = 0; index < repetitions; ++index) {
        ThrowIfInterrupted();
        measuredValues.push_back(measured());
        referenceValues.push_back(reference());
        pairedRatios.push_back(measuredValues.back() / referenceValues.back());
    }
    return {quantile(measuredValues, 0.5), quantile(referenceValues, 0.5), quantile(pairedRatios, 0.25),
            quantile(pairedRatios, 0.75)};
}
