#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// The last block levels in dB as a ring, averaged every block by their single-precision sum from the
// oldest to the newest: to the bit the sum that adding them one after another gives.
//
// While the running sum S·u stays inside one binade, whose grid points lie u apart, adding a value v
// rounds to that grid: the result is (S + k)·u with k·u the grid multiple nearest to v, unless v lies
// exactly halfway between two (a tie rounds to the even neighbour of the sum, which depends on S).
// When every value of a run pulls the sum away from zero, one check at the run's end shows that the
// sum never left the binade, and the whole numbers k add up in any order (see OrderedFloatSum.h).
//
// The ring is cut into fixed groups of places, and the groups into fixed octets of eight. For each
// group and octet and each binade of a range, the history keeps the sum of its values' whole numbers
// k and counts of the values that defeat the argument there (too large, not finite, on a tie) or pull
// toward zero, updated as a new value replaces the oldest, and from them, for sums of either sign,
// the steps the run adds, or a count past any binade where it does not qualify: taking a run is one
// addition and one bound check. A long history then costs about one integer addition per octet
// instead of one rounding addition per value waiting for the previous one; a group that does not
// qualify is added value by value. The ring's places are followed by zeros up to a whole group, so
// that the history's end is taken by its group's counts: the running sum is never -0 (it starts at
// +0, and a sum that is exactly zero is +0 unless both terms are -0), so adding +0 leaves its bits
// as they are.
class LevelHistory
{
public:
    // `length` places, all 0 (allocates: never on the audio thread).
    void reset (int length);

    // Every place back to 0.
    void clear() noexcept;

    bool isEmpty() const noexcept { return historyLength == 0; }
    int size() const noexcept { return historyLength; }

    // Stores `value` in place of the oldest and returns the mean of the places summed from the oldest
    // to the newest (0 for an empty history).
    float pushAndAverage (float value) noexcept;

    static constexpr int groupSize = 16;
    static constexpr int octetSize = 8 * groupSize;
    // Binade exponents e with 2^e <= |sum| < 2^(e+1) whose grids the places are counted on.
    static constexpr int lowestGrid = 4;
    static constexpr int numGrids = 16;

    // What one value adds to the counts of the group and octet it lies in (or, as a difference, what
    // replacing one value by another changes there).
    struct Share
    {
        std::array<std::int32_t, numGrids> steps;
        std::array<std::int16_t, numGrids> refused;
        std::int16_t positive, negative;
    };

private:
    // The counts of consecutive runs of `span` places (whole runs only), grid by grid.
    template <int span>
    struct Counts
    {
        void reset (int numPlaces);
        void clear() noexcept;
        void add (int place, const Share& change) noexcept;
        // For a sum of that sign on grid g, the runs' steps every numGrids places from run 0 on,
        // or a count of steps no sum on the grid can take where a run does not qualify.
        const std::int32_t* stepsTaken (size_t g, bool negativeSum) const noexcept;

        size_t runs = 0;
        std::vector<std::int32_t> steps;  // run r, grid g at r * numGrids + g
        std::vector<std::int16_t> refused; // likewise
        std::vector<std::int16_t> positive, negative;
        std::vector<std::int32_t> takenByNegative, takenByPositive; // like steps
    };

    float addPlaces (float sum, int from, int to) const noexcept;

    std::vector<float> values; // the ring's places, then zeros up to a whole group
    int historyLength = 0;
    Counts<groupSize> groups;
    Counts<octetSize> octets;
    int oldest = 0;
};
