#pragma once
#include <cstdint>
#include <random>

namespace vh {

// Uniform random numbers for the game. value01 includes both ends of [0, 1].
class Random {
  public:
    virtual ~Random() = default;
    virtual double value01() = 0;
    // Uniform integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    int range(int minInclusive, int maxExclusive);
};

class SeededRandom : public Random {
  public:
    explicit SeededRandom(uint64_t seed = 1) : engine_(seed) {}
    double value01() override;
    void seed(uint64_t s) { engine_.seed(s); }

  private:
    std::mt19937_64 engine_;
};

// Rounds to the nearest integer, halves to the even neighbour (0.5 -> 0, 1.5 -> 2, -2.5 -> -2).
double roundHalfEven(double v);

}  // namespace vh
