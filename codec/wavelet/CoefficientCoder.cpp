/*
 * Codes and decodes one strip of wavelet coefficients plane by plane, so that a stream cut short
 * still yields an approximation. encodeStrip and decodeStrip use setUpStrip to reset the node
 * words and link node 0 of each block into a list, then drive TreeCoder from plane k down to just
 * above the stop plane. Each of the three passes walks that list: the set pass appends nodes, the
 * refinement pass promotes new flags and unlinks finished nodes, so their order within a plane is
 * fixed. Both sides share this code, so changing the bit order changes the stream format.
 * layoutCoderTables must have filled the tables beforehand.
 */
#include "codec/wavelet/CoefficientCoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace tvx::wavelet {

namespace {

// Node state bits (j the coefficient 0..3 of the node).
constexpr uint32_t decidedBit(int j) {
    // Bit 6 for coefficient 0 down to bit 0 for coefficient 3. Once set, the coefficient is
    // refined instead of tested.
    return 0x40u >> (2 * j);
}
// Says that the descendant set under coefficient j has not been split yet. In node 0 the bit of j
// = 0 stands for coefficients 1, 2, 3 and everything below them.
constexpr uint32_t pendingBit(int j) {
    return 0x80u >> (2 * j);
}
// Sits eight places above the decided bit, so refinementPass can promote all four with one shift.
// Until then it stays separate, which keeps a coefficient found in this plane from being refined
// in the same plane.
constexpr uint32_t currentBit(int j) {
    return 0x4000u >> (2 * j);
}
constexpr uint32_t kAllDecided = 0x55;
constexpr uint32_t kAllPending = 0xaa;
constexpr uint32_t kDescendantsOfNode0 = 0x2a; // pending sets under coefficients 1, 2, 3
constexpr uint32_t kPendingWithCopies = 0xaaaa;
constexpr uint32_t kCurrentBits = 0x5500;
constexpr uint32_t kMagnitude = 0x7FFF;
constexpr uint32_t kSign = 0x8000;

// The offset added to a magnitude's bit width gives the plane that carries its highest bit: width
// 3 with offset 2 is plane 5.
int offsetOf(uint32_t state) {
    return static_cast<int>(state >> 24);
}
int smallestShiftOf(uint32_t state) {
    return static_cast<int>((state >> 20) & 15);
}
bool childrenHaveChildren(uint32_t state) {
    return ((state >> 16) & 15) != 0;
}

// A block is 2^levels coefficients on a side, four to a node: levels = 3 gives 8 x 8 coefficients,
// 16 nodes and a shift of 4. Blocks are numbered component after component. A strip-wide node
// index therefore splits into block (index >> shift) and node (the low bits): 35 is node 3 of
// block 2.
struct BlockShape {
    int levels = 0;
    int64_t nodesPerBlock = 0;
    int shift = 0; // log2(nodesPerBlock)
    int64_t blocksX = 0;
    int64_t blocksPerComponent = 0;
    int64_t blocks = 0;

    explicit BlockShape(const LayerGeometry& g) {
        levels = g.levels;
        shift = 2 * (levels - 1);
        nodesPerBlock = int64_t{1} << shift;
        blocksX = g.paddedWidth >> levels;
        blocksPerComponent = blocksX * (g.stripHeight >> levels);
        blocks = blocksPerComponent * g.components;
    }
};

// Extra planes by which component 0 is raised. A higher shift makes its bits come up in earlier
// planes than those of the other components.
int componentShift(int codingType, int component) {
    if (component != 0) {
        return 0;
    }
    if (codingType == 6 || codingType == 8) {
        return 1;
    }
    return codingType == 7 ? 2 : 0;
}

// Node words of one block: offset, smallest shift below and height nibble,
// built bottom-up from the height-0 nodes' shifts. `regionHit(m)` tells
// whether node m (height 0) lies in a priority region.
template <class RegionHit>
void buildBlockStates(uint32_t* out, int levels, int cshift, int regionShift, uint8_t* scratch,
                      RegionHit regionHit) {
    const int64_t npb = int64_t{1} << (2 * (levels - 1));
    uint8_t* carried = scratch;
    uint8_t* smallest = scratch + npb;
    // Nodes of depth d are numbered 4^d to 4^(d+1) - 1 and node m has the children 4m to 4m + 3.
    // Going from the deepest nodes upwards means both scratch values of all four children are
    // ready when their parent needs them.
    for (int depth = levels - 2; depth >= 0; --depth) {
        const int height = levels - 2 - depth;
        const int64_t first = int64_t{1} << (2 * depth);
        for (int64_t m = first; m < 4 * first; ++m) {
            // The leading base-4 digit of m, which names the coefficient of node 0 that heads its
            // tree: node 7 at depth 1 gives 7 >> 2 = 1.
            const int64_t tree = m >> (2 * depth);
            int offset = 0;
            if (height == 0) {
                int shift = cshift + ((tree == 1 || tree == 2) && levels >= 3 ? 1 : 0);
                if (regionShift != 0 && regionHit(m)) {
                    shift += regionShift;
                }
                carried[m] = static_cast<uint8_t>(shift);
                smallest[m] = static_cast<uint8_t>(shift);
                offset = shift;
            } else {
                const int64_t c = 4 * m;
                // At height 1 the first child alone decides, higher up the largest of the four.
                // This matters when a region covers only some of the children, and both sides must
                // choose alike or their bit positions drift apart.
                carried[m] =
                    height == 1
                        ? carried[c]
                        : std::max({carried[c], carried[c + 1], carried[c + 2], carried[c + 3]});
                smallest[m] =
                    std::min({smallest[c], smallest[c + 1], smallest[c + 2], smallest[c + 3]});
                // Each step up the tree adds one plane. With three levels and no component or
                // region shift, trees 1 and 2 get offset 2 at height 1 and 1 at height 0; tree 3
                // gets 1 and 0.
                offset = carried[m] + height;
            }
            // Nonzero only from height 2 up, where the children have child nodes themselves;
            // splitSets reads it to decide whether a new list node starts with pending sets.
            const uint32_t nibble = height >= 2 ? static_cast<uint32_t>(height - 1) : 0;
            // The low 16 bits start at zero, so writing the word also clears the flags of the
            // strip before. The smallest shift has four bits and must stay at or below 15 to keep
            // out of the offset byte.
            out[m] = (static_cast<uint32_t>(offset) << 24) | (uint32_t{smallest[m]} << 20) |
                     (nibble << 16);
        }
    }
    // Node 0 mixes three offsets. The word holds that of coefficient 0; coefficients 1 and 2 lie
    // one lower and coefficient 3 two lower. The passes and prepareWriter each apply this
    // correction, so they must be changed together.
    const int offset0 = std::max({carried[1], carried[2], carried[3]}) + levels;
    const uint32_t smallest0 = std::min({smallest[1], smallest[2], smallest[3]});
    const uint32_t nibble0 = levels - 1 >= 2 ? static_cast<uint32_t>(levels - 2) : 0;
    out[0] = (static_cast<uint32_t>(offset0) << 24) | (smallest0 << 20) | (nibble0 << 16);
}

// Places the four coefficients of the child node under coefficient j of `node`, then recurses with
// half the distance. For three levels, coefficient 1 of node 0 lies at (4, 0) and e is 2, so band
// 1 puts its children at (2, 0), (6, 0), (2, 4) and (6, 4).
void placeChildren(int32_t* pos, const LayerGeometry& g, int64_t npb, int64_t node, int j,
                   int64_t x, int64_t y, int band, int64_t e) {
    const int64_t child = node == 0 ? j : 4 * node + j;
    // The recursion ends at the finest level, where the child number runs past the block or the
    // distance has been halved to nothing.
    if (child >= npb || e == 0) {
        return;
    }
    int64_t cx[4];
    int64_t cy[4];
    if (band == 1) {
        const int64_t xs[4] = {x - e, x + e, x - e, x + e};
        const int64_t ys[4] = {y, y, y + 2 * e, y + 2 * e};
        std::copy(xs, xs + 4, cx);
        std::copy(ys, ys + 4, cy);
    } else if (band == 2) {
        const int64_t xs[4] = {x, x + 2 * e, x, x + 2 * e};
        const int64_t ys[4] = {y - e, y - e, y + e, y + e};
        std::copy(xs, xs + 4, cx);
        std::copy(ys, ys + 4, cy);
    } else {
        const int64_t xs[4] = {x - e, x + e, x - e, x + e};
        const int64_t ys[4] = {y - e, y - e, y + e, y + e};
        std::copy(xs, xs + 4, cx);
        std::copy(ys, ys + 4, cy);
    }
    for (int jj = 0; jj < 4; ++jj) {
        pos[4 * child + jj] =
            static_cast<int32_t>((cy[jj] * g.paddedWidth + cx[jj]) * g.components);
        placeChildren(pos, g, npb, child, jj, cx[jj], cy[jj], band, e / 2);
    }
}

// Regions clipped to one strip, in layer coordinates.
struct StripRegions {
    std::array<WaveletRegion, 255> list{};
    int count = 0;
};

// Region edges are inclusive: height is the distance from the first row to the last. In a strip of
// rows 16 to 31, a region with y = 10 and height 10 ends at row 20 and is kept as y = 16, height
// 4. Columns are not clipped.
StripRegions regionsOfStrip(const StripJob& job) {
    StripRegions out;
    const int64_t top = job.stripTop;
    const int64_t bottom = top + job.geometry->stripHeight - 1;
    for (int i = 0; i < job.regionCount && i < 255; ++i) {
        const WaveletRegion& r = job.regions[i];
        const int64_t y0 = std::max<int64_t>(r.y, top);
        const int64_t y1 = std::min<int64_t>(int64_t{r.y} + r.height, bottom);
        if (y0 <= y1) {
            WaveletRegion c = r;
            c.y = static_cast<uint32_t>(y0);
            c.height = static_cast<uint16_t>(y1 - y0);
            out.list[out.count++] = c;
        }
    }
    return out;
}

// The node words and the list at the start of a strip.
struct ListEnds {
    int64_t head = -1;
    int64_t tail = -1;
};

ListEnds setUpStrip(const StripJob& job) {
    const LayerGeometry& g = *job.geometry;
    const BlockShape shape(g);
    CoderTables& t = *job.tables;
    const StripRegions regions = job.regionShift != 0 ? regionsOfStrip(job) : StripRegions{};
    for (int64_t gb = 0; gb < shape.blocks; ++gb) {
        const int comp = static_cast<int>(gb / shape.blocksPerComponent);
        uint32_t* words = t.state + gb * shape.nodesPerBlock;
        if (regions.count == 0) {
            // The ready-made words of the component also wipe all flags left by the previous
            // strip.
            std::memcpy(words, t.templates + comp * shape.nodesPerBlock,
                        static_cast<size_t>(shape.nodesPerBlock) * 4);
            continue;
        }
        const int64_t bi = gb % shape.blocksPerComponent;
        const int64_t originX = (bi % shape.blocksX) << g.levels;
        const int64_t originY = job.stripTop + ((bi / shape.blocksX) << g.levels);
        auto hit = [&](int64_t m) {
            // The node's coefficient 3 stands for all four. Its position is relative to the block
            // and counts interleaved components, so dividing by their number first gives a plain
            // column and row, to which the block's origin is added.
            const int64_t at = t.position[4 * m + 3] / g.components;
            const int64_t col = originX + at % g.paddedWidth;
            const int64_t row = originY + at / g.paddedWidth;
            for (int i = 0; i < regions.count; ++i) {
                const WaveletRegion& r = regions.list[i];
                if (col >= r.x && col <= int64_t{r.x} + r.width && row >= r.y &&
                    row <= int64_t{r.y} + r.height) {
                    return true;
                }
            }
            return false;
        };
        buildBlockStates(words, g.levels, componentShift(job.codingType, comp), job.regionShift,
                         t.scratch, hit);
    }
    ListEnds ends;
    for (int64_t gb = 0; gb < shape.blocks; ++gb) {
        const int64_t node = gb * shape.nodesPerBlock;
        // Node 0 starts with its group pending (the bit of j = 0 and its copy). The sets under
        // coefficients 1, 2 and 3 become pending only when splitSets opens that group.
        t.state[node] |= 0x8080;
        // At first the list holds just node 0 of each block; the links of other nodes are written
        // when splitSets appends them.
        t.next[node] =
            gb + 1 < shape.blocks ? static_cast<int32_t>(node + shape.nodesPerBlock) : -1;
    }
    ends.head = shape.blocks > 0 ? 0 : -1;
    ends.tail = shape.blocks > 0 ? (shape.blocks - 1) * shape.nodesPerBlock : -1;
    return ends;
}

// The three passes, the raw phase and the strip loop, shared by both sides:
// Writer decides every bit from the coefficients and sends it, the reader
// takes it and builds the coefficients from it.
template <bool Writer> class TreeCoder {
  public:
    TreeCoder(const StripJob& job, ListEnds ends)
        : job_(job), s_(*job.stream), coef_(reinterpret_cast<uint16_t*>(job.coefficients)),
          state_(job.tables->state), next_(job.tables->next), planes_(job.tables->setPlanes),
          blockBase_(job.tables->blockBase), pos_(job.tables->position), shape_(*job.geometry),
          head_(ends.head), tail_(ends.tail) {
        mask_ = shape_.nodesPerBlock - 1;
    }

    // Must be set before the three passes of each plane, since every bit position is worked out
    // from it.
    void setPlane(int b) { b_ = b; }

    // Each pass answers false when the stream stopped inside it.
    bool significancePass() {
        for (int64_t g = head_; g != -1; g = next_[g]) {
            uint32_t st = state_[g];
            if ((st & kAllDecided) == kAllDecided) {
                continue;
            }
            // The magnitude bit that this plane carries for the node: plane 5 with offset 2 gives
            // bit 2. A negative value means the plane lies below bit 0.
            const int t = b_ - offsetOf(st) - 1;
            auto one = [&](int j, int tj) {
                if ((st & decidedBit(j)) != 0) {
                    return;
                }
                if (tj < 0) {
                    // No magnitude bit is left to send, so the coefficient counts as decided
                    // without using a stream bit and is never tested again.
                    st |= decidedBit(j) | currentBit(j);
                    return;
                }
                st |= test(g, j, tj);
            };
            if ((g & mask_) == 0) {
                one(0, t);
                // While the group is pending, its own bit speaks for coefficients 1, 2 and 3;
                // testing them here as well would send them twice.
                if ((st & pendingBit(0)) == 0) {
                    one(1, t + 1);
                    one(2, t + 1);
                    one(3, t + 2);
                }
            } else {
                for (int j = 0; j < 4; ++j) {
                    one(j, t);
                }
            }
            state_[g] = st;
            if (s_.stopped()) {
                return false;
            }
        }
        return true;
    }

    bool setPass() {
        // The link is read after splitSets returns, so nodes appended at the tail are still
        // visited in this pass and their own sets can be split in the same plane.
        for (int64_t g = head_; g != -1; g = next_[g]) {
            if (!splitSets(g)) {
                return false;
            }
        }
        return true;
    }

    bool refinementPass() {
        int64_t previous = -1;
        for (int64_t g = head_, following = 0; g != -1; g = following) {
            following = next_[g];
            const uint32_t st = state_[g];
            if ((st & kAllDecided) != 0) {
                const bool node0 = (g & mask_) == 0;
                const int t = b_ - offsetOf(st) - 1;
                for (int j = 0; j < 4; ++j) {
                    const int tj = node0 ? t + (j == 0 ? 0 : (j == 3 ? 2 : 1)) : t;
                    // Decided bits date from earlier planes, except those set for tj < 0, which
                    // this condition filters out.
                    if ((st & decidedBit(j)) != 0 && tj >= 0) {
                        refine(at(g, j), tj);
                    }
                }
                if (s_.stopped()) {
                    return false;
                }
                // The highest bit position within the node; in node 0 that belongs to coefficient
                // 3. Below 1, the coefficient with the lowest offset has had its bit 0, so later
                // planes carry nothing for this node. A pending set still keeps it listed, because
                // its descendants are reached only through it.
                const int t3 = node0 ? t + 2 : t;
                if (t3 < 1 && (st & kAllPending) == 0) {
                    // Nothing of this node is left to send: it leaves the list.
                    if (previous == -1) {
                        head_ = following;
                    } else {
                        next_[previous] = static_cast<int32_t>(following);
                    }
                    if (tail_ == g) {
                        tail_ = previous;
                    }
                    continue;
                }
            }
            // Coefficients found in this plane become decided now, ready for refinement from the
            // next plane on.
            state_[g] = (st | ((st >> 8) & kAllDecided)) & ~kCurrentBits;
            previous = g;
        }
        return true;
    }

    // The planes below the stop plane, band by band from the coarsest level;
    // `allowance` counts the bands that may still be sent (QualityLevel).
    void rawPhase(int allowance, int stopPlane) {
        // Walks nodes from number 1 up, so node 0's coefficients get their bits from the three
        // passes alone.
        if (allowance <= 1) {
            return;
        }
        int counted = 1;
        const int levels = shape_.levels;
        for (int level = levels - 1; level >= 1; --level) {
            const int depth = levels - 1 - level;
            const int64_t first = int64_t{1} << (2 * depth);
            for (int band = 1; band <= 3; ++band) {
                for (int64_t gb = 0; gb < shape_.blocks; ++gb) {
                    const int64_t base = gb * shape_.nodesPerBlock;
                    for (int64_t n = band * first; n < (band + 1) * first; ++n) {
                        // The last plane coded was stopPlane + 1, so this many low bits remain.
                        // Stop plane 4 with offset 1 ended at bit 3 and leaves bits 2 to 0, hence
                        // m = 3.
                        const int m = stopPlane - offsetOf(state_[base + n]);
                        if (m >= 1) {
                            rawNode(base + n, m);
                        }
                    }
                }
                // Weights fall by one per band, from coarse to fine. With three levels, stop plane
                // 2 and an allowance of 3, weights 6 and 5 are sent uncounted, weight 4 raises the
                // count to 2 and weight 3 to 3, which ends the phase before weights 2 and 1.
                const int weight =
                    band == 1 ? 3 * level : (band == 2 ? 3 * level - 1 : 3 * level - 2);
                if (weight <= 3 * stopPlane - 2 && ++counted >= allowance) {
                    return;
                }
                if (s_.stopped() || s_.endSeen()) {
                    return;
                }
            }
        }
    }

  private:
    uint16_t* at(int64_t g, int j) const {
        return coef_ + blockBase_[g >> shape_.shift] + pos_[((g & mask_) << 2) + j];
    }

    // The writer sends its value and returns it, the reader ignores the argument and returns the
    // bit read. Callers branch on the result only, which keeps both sides on the same path.
    uint32_t bit(bool value) {
        if constexpr (Writer) {
            s_.putBit(value ? 1 : 0);
            return value ? 1 : 0;
        } else {
            return s_.getBit();
        }
    }

    // A coefficient not yet significant, tested at bit t (t >= 0); answers
    // its current-plane bit when it became significant.
    uint32_t test(int64_t g, int j, int t) {
        uint16_t* c = at(g, j);
        const bool value = Writer && (((*c & kMagnitude) >> t) & 1) != 0;
        if (bit(value) == 0) {
            return 0;
        }
        if constexpr (Writer) {
            s_.putBit(*c >> 15);
        } else {
            const uint32_t sign = s_.getBit();
            // Starts the magnitude at 3/8 of the way into the range still possible: bit 4 gives 16
            // + 4 + 2 = 22 for 16 to 31.
            const uint32_t m = 1u << t;
            *c = static_cast<uint16_t>(((m + (m >> 2) + (m >> 3)) & kMagnitude) | (sign << 15));
        }
        return currentBit(j);
    }

    void refine(uint16_t* c, int t) {
        if constexpr (Writer) {
            s_.putBit(((*c & kMagnitude) >> t) & 1);
        } else {
            const uint32_t got = s_.getBit();
            uint32_t mag = *c & kMagnitude;
            // Keeps the estimate at 3/8 of the halved range. From 22 with t = 3, bits 3 and 2 are
            // cleared and bit 0 is set, giving 19; a received 1 adds 8 and gives 27. It relies on
            // bit t - 2 still being set from the step before, so planes must come in descending
            // order without gaps.
            mag &= ~(1u << t);
            if (t >= 1) {
                mag &= ~(1u << (t - 1));
            }
            if (t >= 3) {
                mag |= 1u << (t - 3);
            }
            if (got != 0) {
                mag |= 1u << t;
            }
            *c = static_cast<uint16_t>((*c & kSign) | (mag & kMagnitude));
        }
    }

    // Answers the largest plane count among the sets from..to, or 0 when all are empty; the caller
    // compares it with the plane.
    int setPlanesAtLeast(int64_t g, int from, int to) const {
        int best = 0;
        for (int j = from; j <= to; ++j) {
            best = std::max<int>(best, planes_[4 * g + j]);
        }
        return best;
    }

    // Pass 2 on one node; false when the stream stopped.
    bool splitSets(int64_t g) {
        const bool node0 = (g & mask_) == 0;
        for (;;) {
            uint32_t st = state_[g];
            const uint32_t pending = st & kAllPending;
            if (pending == 0) {
                return true;
            }
            // One shared bit covers all sets while none has been split: four in an ordinary node,
            // three in node 0 once its group is open. After the first split each remaining set
            // sends its own bit.
            const bool group0 = node0 && (st & kDescendantsOfNode0) == kDescendantsOfNode0;
            if (pending == kAllPending || group0) {
                bool any = false;
                if constexpr (Writer) {
                    any = (group0 ? setPlanesAtLeast(g, 1, 3) : setPlanesAtLeast(g, 0, 3)) >= b_;
                }
                if (bit(any) == 0) {
                    return !s_.stopped();
                }
            }
            // The smallest shift is the lowest offset found below the node. From this plane down
            // no coefficient there has a bit left, so the sets are dropped without being sent.
            if (b_ - 1 < smallestShiftOf(st)) {
                state_[g] = st & ~kPendingWithCopies;
                return !s_.stopped();
            }
            bool again = false;
            for (int j = 0; j < 4 && !again; ++j) {
                if ((st & pendingBit(j)) == 0) {
                    continue;
                }
                bool significant = false;
                if constexpr (Writer) {
                    significant = planes_[4 * g + j] >= b_;
                }
                if (bit(significant) == 0) {
                    continue;
                }
                st &= ~(pendingBit(j) | (pendingBit(j) << 8));
                if (node0 && j == 0) {
                    // The group of node 0's coefficients 1, 2, 3 and all below:
                    // its three descendant sets become pending and the three
                    // coefficients are tested.
                    const int t = b_ - offsetOf(st) - 1;
                    uint32_t current = 0;
                    if (t + 1 >= 0) {
                        current |= test(g, 1, t + 1);
                        current |= test(g, 2, t + 1);
                    }
                    if (t + 2 >= 0) {
                        current |= test(g, 3, t + 2);
                    }
                    // The three sets under node 0 may already be significant in this plane, so the
                    // outer loop runs once more over the node instead of leaving them for the next
                    // plane.
                    st |= 0x2a2a | current;
                    again = true;
                    break;
                }
                const int64_t n = g & mask_;
                // g - n is the first node of the block, so the child number inside the block
                // becomes a strip-wide index.
                const int64_t child = g - n + (node0 ? j : 4 * n + j);
                const uint32_t childState = state_[child];
                const uint32_t fresh = childrenHaveChildren(st) ? kPendingWithCopies : 0;
                const int t = b_ - offsetOf(childState) - 1;
                uint32_t current = 0;
                // The child may have a lower or higher offset than its parent, so its own bit
                // position counts. If that is negative, its coefficients are left to the next
                // significancePass.
                if (t >= 0) {
                    for (int jj = 0; jj < 4; ++jj) {
                        current |= test(child, jj, t);
                    }
                }
                state_[child] = childState | fresh | current;
                // The child must end the list before it is linked behind the tail, because setPass
                // follows this link in the same walk.
                next_[child] = -1;
                next_[tail_] = static_cast<int32_t>(child);
                tail_ = child;
            }
            state_[g] = st;
            if (s_.stopped()) {
                return false;
            }
            if (!again) {
                return true;
            }
        }
    }

    // Sends the lowest m bits of the four coefficients, highest bit first and interleaved,
    // followed by the signs not sent so far.
    void rawNode(int64_t g, int m) {
        uint16_t* c[4];
        for (int j = 0; j < 4; ++j) {
            c[j] = at(g, j);
        }
        uint32_t raw[4] = {0, 0, 0, 0};
        bool rawAny[4] = {false, false, false, false};
        for (int p = m - 1; p >= 0; --p) {
            for (int j = 0; j < 4; ++j) {
                // Magnitudes have 15 bits, so for larger m the upper positions are sent as zeros
                // to keep the bit count equal on both sides.
                const bool value = Writer && p < 15 && (((*c[j] & kMagnitude) >> p) & 1) != 0;
                const uint32_t got = bit(value);
                if (got != 0) {
                    rawAny[j] = true;
                    if (p < 15) {
                        raw[j] |= 1u << p;
                    }
                }
            }
        }
        for (int j = 0; j < 4; ++j) {
            if constexpr (Writer) {
                const uint32_t mag = *c[j] & kMagnitude;
                // Only a magnitude lying entirely in the raw bits still needs its sign. With m =
                // 3, 5 sends one; 9 already sent it when bit 3 was found in the passes.
                if (mag != 0 && (m >= 15 || mag < (1u << m))) {
                    s_.putBit(*c[j] >> 15);
                }
            } else {
                uint32_t v = *c[j];
                if (v == 0 && rawAny[j]) {
                    v = s_.getBit() << 15;
                }
                const uint32_t low = m >= 15 ? kMagnitude : (1u << m) - 1;
                // The raw bits replace the reader's estimate below bit m while the bits above
                // stay. With m = 2, an estimate of 17 and raw bits 10 give 16 + 2 = 18.
                const uint32_t mag = ((v & kMagnitude) & ~low) | (raw[j] & low);
                *c[j] = static_cast<uint16_t>((v & kSign) | mag);
            }
        }
    }

    const StripJob& job_;
    BitStream& s_;
    uint16_t* coef_;
    uint32_t* state_;
    int32_t* next_;
    const uint8_t* planes_;
    const int64_t* blockBase_;
    const int32_t* pos_;
    BlockShape shape_;
    int64_t mask_ = 0;
    int64_t head_;
    int64_t tail_;
    int b_ = 0;
};

// Writer: sign-magnitude form and the plane counts of every set, bottom-up
// per block. Answers k, the strip's number of planes.
int prepareWriter(const StripJob& job) {
    const LayerGeometry& g = *job.geometry;
    const BlockShape shape(g);
    CoderTables& t = *job.tables;
    // The last third of the scratch area, behind the two parts used by buildBlockStates.
    uint8_t* subtree = t.scratch + 2 * shape.nodesPerBlock;
    auto* coef = reinterpret_cast<uint16_t*>(job.coefficients);
    int k = 0;
    for (int64_t gb = 0; gb < shape.blocks; ++gb) {
        uint16_t* block = coef + t.blockBase[gb];
        const int64_t firstNode = gb * shape.nodesPerBlock;
        // Children have higher numbers than their parents, so counting down finds subtree[child]
        // already filled.
        for (int64_t n = shape.nodesPerBlock - 1; n >= 0; --n) {
            const uint32_t st = t.state[firstNode + n];
            const int offset = offsetOf(st);
            int planes[4];
            for (int j = 0; j < 4; ++j) {
                uint16_t& c = block[t.position[4 * n + j]];
                const int16_t v = static_cast<int16_t>(c);
                const uint32_t mag =
                    std::min<uint32_t>(static_cast<uint32_t>(v < 0 ? -int32_t{v} : v), kMagnitude);
                // Each coefficient is converted once, in place; the passes read only this form.
                // -32768 has no 15-bit magnitude and becomes -32767.
                c = static_cast<uint16_t>((v < 0 ? kSign : 0) | mag);
                const int effective = n == 0 ? offset - (j == 0 ? 0 : (j == 3 ? 2 : 1)) : offset;
                // The plane that carries the highest set bit. Zero stays at 0 whatever its offset,
                // so it never makes a set significant.
                planes[j] = mag == 0 ? 0 : std::bit_width(mag) + effective;
            }
            uint8_t* sets = t.setPlanes + 4 * (firstNode + n);
            if (n > 0) {
                int below = std::max({planes[0], planes[1], planes[2], planes[3]});
                for (int j = 0; j < 4; ++j) {
                    const int64_t child = 4 * n + j;
                    sets[j] = child < shape.nodesPerBlock ? subtree[child] : 0;
                    below = std::max<int>(below, sets[j]);
                }
                subtree[n] = static_cast<uint8_t>(std::min(below, 255));
            } else {
                int group = std::max({planes[1], planes[2], planes[3]});
                for (int j = 1; j < 4; ++j) {
                    sets[j] = j < shape.nodesPerBlock ? subtree[j] : 0;
                    group = std::max<int>(group, sets[j]);
                }
                // For node 0 this entry covers coefficients 1, 2, 3 and all their descendants,
                // matching the group's pending bit.
                sets[0] = static_cast<uint8_t>(std::min(group, 255));
                k = std::max({k, planes[0], group});
            }
        }
    }
    return k;
}

} // namespace

int stopPlaneOf(uint8_t stopByte) {
    const int s = static_cast<int8_t>(stopByte);
    // The byte is read as signed: 0xFF is -1 and selects plane 2, while other values are returned
    // as they are.
    return s == -1 ? 2 : s;
}

int64_t coderTablesSize(const LayerGeometry& g, bool writer) {
    const BlockShape shape(g);
    // The sizes and the alignment of each table must match layoutCoderTables, which carves the
    // same region piece by piece.
    const int64_t nodes = shape.blocks * shape.nodesPerBlock;
    int64_t total = alignUp(nodes * 4) + alignUp(nodes * 4);
    if (writer) {
        total += alignUp(nodes * 4);
    }
    total += alignUp(shape.blocks * 8);
    total += alignUp(4 * shape.nodesPerBlock * 4);
    total += alignUp(g.components * shape.nodesPerBlock * 4);
    total += alignUp(3 * shape.nodesPerBlock);
    return total;
}

void layoutCoderTables(uint8_t* block, const LayerGeometry& g, bool writer, int codingType,
                       CoderTables& t) {
    const BlockShape shape(g);
    const int64_t nodes = shape.blocks * shape.nodesPerBlock;
    uint8_t* at = block;
    auto take = [&](int64_t bytes) {
        uint8_t* p = at;
        at += alignUp(bytes);
        return p;
    };
    t = CoderTables{};
    t.state = reinterpret_cast<uint32_t*>(take(nodes * 4));
    t.next = reinterpret_cast<int32_t*>(take(nodes * 4));
    if (writer) {
        t.setPlanes = take(nodes * 4);
    }
    t.blockBase = reinterpret_cast<int64_t*>(take(shape.blocks * 8));
    t.position = reinterpret_cast<int32_t*>(take(4 * shape.nodesPerBlock * 4));
    t.templates = reinterpret_cast<uint32_t*>(take(g.components * shape.nodesPerBlock * 4));
    t.scratch = take(3 * shape.nodesPerBlock);

    for (int64_t gb = 0; gb < shape.blocks; ++gb) {
        const int64_t comp = gb / shape.blocksPerComponent;
        const int64_t bi = gb % shape.blocksPerComponent;
        const int64_t x = (bi % shape.blocksX) << g.levels;
        const int64_t y = (bi / shape.blocksX) << g.levels;
        // Components are interleaved, so a block's first coefficient lies `comp` values behind
        // that of component 0 at the same place.
        t.blockBase[gb] = (y * g.paddedWidth + x) * g.components + comp;
    }
    const int64_t d = int64_t{1} << (g.levels - 1);
    const int64_t x0[4] = {0, d, 0, d};
    const int64_t y0[4] = {0, 0, d, d};
    for (int j = 0; j < 4; ++j) {
        t.position[j] = static_cast<int32_t>((y0[j] * g.paddedWidth + x0[j]) * g.components);
    }
    for (int j = 1; j < 4; ++j) {
        // The coefficient number of node 0 doubles as the band number, and the band stays the same
        // all the way down its tree.
        placeChildren(t.position, g, shape.nodesPerBlock, 0, j, x0[j], y0[j], j, d / 2);
    }
    for (int c = 0; c < g.components; ++c) {
        buildBlockStates(t.templates + c * shape.nodesPerBlock, g.levels,
                         componentShift(codingType, c), 0, t.scratch,
                         [](int64_t) { return false; });
    }
}

EncodedStrip encodeStrip(const StripJob& job, int qualityFloor, int64_t budget,
                         int64_t streamLimit) {
    BitStream& s = *job.stream;
    EncodedStrip out;
    s.beginStrip();
    s.setLimit(kNoLimit);
    const ListEnds ends = setUpStrip(job);
    // Needs the offsets written by setUpStrip, region shifts included, so it cannot run before it.
    const int k = prepareWriter(job);
    // The plane count travels in five bits, lowest first. On this early return the coefficients
    // have already been turned into sign-magnitude form.
    if (k > 31) {
        out.code = kBadGeometry;
        return out;
    }
    for (int i = 0; i < 5; ++i) {
        s.putBit((k >> i) & 1);
    }
    // A plane is three passes and each raises the level by one, so starting 3 * k short makes the
    // level independent of how many planes this strip has.
    int level = kFullQuality - 3 * k;
    if (k > 0) {
        TreeCoder<true> coder(job, ends);
        const int q = std::clamp(qualityFloor, 1, kFullQuality);
        bool budgetMode = false;
        int levelLimit = q;
        // Lifts both limits while the level is below the quality floor. Once it is reached,
        // switches for good to the strip budget and the stream limit, with full quality as the new
        // target.
        auto control = [&] {
            if (budgetMode) {
                return;
            }
            if (level < q) {
                s.setStripBudget(kUnlimitedBudget);
                s.setLimit(kNoLimit);
            } else {
                budgetMode = true;
                levelLimit = kFullQuality;
                // Four bytes are held back for the end word, which counts towards the budget.
                s.setStripBudget(budget - 4);
                s.setLimit(streamLimit);
            }
        };
        int b = k;
        bool completed = false;
        for (;;) {
            if (b <= job.stopPlane) {
                completed = true;
                break;
            }
            coder.setPlane(b);
            control();
            if (!coder.significancePass()) {
                break;
            }
            if (++level >= levelLimit) {
                break;
            }
            if (!coder.setPass()) {
                break;
            }
            ++level;
            control();
            if (level >= levelLimit) {
                break;
            }
            if (!coder.refinementPass()) {
                break;
            }
            ++level;
            control();
            if (level >= levelLimit) {
                break;
            }
            --b;
        }
        if (completed && !s.stopped()) {
            const int allowance = levelLimit - level;
            coder.rawPhase(allowance, job.stopPlane);
            level += std::max(allowance, 0);
        }
    }
    out.bytes = s.endStrip();
    out.quality = level;
    return out;
}

DecodedStrip decodeStrip(const StripJob& job, int passLimit, int64_t stripStart,
                         int64_t stripLength) {
    BitStream& s = *job.stream;
    DecodedStrip out;
    s.beginStrip();
    int k = 0;
    for (int i = 0; i < 5; ++i) {
        k |= static_cast<int>(s.getBit()) << i;
    }
    if (s.stopped()) {
        out.code = kStripNoData;
        return out;
    }
    if (k == 0) {
        out.quality = kFullQuality;
    } else {
        TreeCoder<false> coder(job, setUpStrip(job));
        int passes = 0;
        int b = k;
        bool completed = false;
        // Counts a finished pass and answers whether another may follow. The && chain below stops
        // at the first false, so later passes of the plane are not started.
        auto after = [&](bool finished) {
            if (!finished) {
                return false; // the data ended inside the pass
            }
            ++passes;
            return !s.endSeen() && passes < passLimit;
        };
        for (;;) {
            if (b <= job.stopPlane) {
                completed = true;
                break;
            }
            coder.setPlane(b);
            if (!after(coder.significancePass()) || !after(coder.setPass()) ||
                !after(coder.refinementPass())) {
                break;
            }
            --b;
        }
        if (completed && !s.stopped() && !s.endSeen()) {
            // The raw phase gets what the pass limit leaves over, measured in the same units as
            // the passes.
            coder.rawPhase(passLimit - passes, job.stopPlane);
        }
        out.quality = passes == 0 ? 1 : passes;
    }
    // Leave the strip behind its end word.
    if (s.endSeen()) {
        return out;
    }
    if (stripLength > 0) {
        const int64_t endWordAt = stripStart + stripLength - 4;
        // The end word fills the last four bytes of the strip. The check on the position comes
        // first, so a strip whose decoding ran past that point is reported instead of being
        // reread.
        if (s.position() <= endWordAt && s.seekTo(endWordAt) == kOk && s.get32() == kEndWord &&
            !s.stopped()) {
            return out;
        }
        out.code = kStripEndMisplaced;
        return out;
    }
    // Without a length the only way to the next strip is to read on until the end word turns up or
    // the stream stops.
    while (!s.endSeen() && !s.stopped()) {
        s.getDataWord();
    }
    if (!s.endSeen()) {
        out.code = kStripNoData;
    }
    return out;
}

void signMagnitudeToTwos(int16_t* values, int64_t count) {
    for (int64_t i = 0; i < count; ++i) {
        const auto v = static_cast<uint16_t>(values[i]);
        const int32_t mag = v & kMagnitude;
        // 0x8005 becomes -5. A set sign with magnitude 0 becomes plain 0.
        values[i] = static_cast<int16_t>((v & kSign) != 0 ? -mag : mag);
    }
}

} // namespace tvx::wavelet
