/*
 * Checks how a CellReader turns the td nodes of a parsed page into the values and names of a
 * listing. Each test has gumbo parse a small table, collects its td nodes in document order and
 * reads them by index. The nodes belong to the parse output, so the Cells object has to outlive
 * the reads.
 */
#include "listing/listingbounds.h"
#include "listing/listingcells.h"

#include <gtest/gtest.h>

#include <gumbo.h>

#include <string>
#include <vector>

namespace {

// The page's td cells in document order.
struct Cells {
    explicit Cells(const std::string &html) : output(gumbo_parse(html.c_str()))
    {
        std::vector<const GumboNode *> stack;
        remote::walk(output->document, stack, [this](const GumboNode *node) {
            if (remote::isHtml(node, GUMBO_TAG_TD))
                tds.push_back(node);
            return true;
        });
    }
    // Frees the tree that the pointers in tds lead into. Copying is deleted because a second owner
    // would free it again.
    ~Cells() { gumbo_destroy_output(&kGumboDefaultOptions, output); }
    Cells(const Cells &) = delete;
    Cells &operator=(const Cells &) = delete;

    GumboOutput *output;
    std::vector<const GumboNode *> tds;
};

} // namespace

TEST(ListingCells, ValuesAreTheTrimmedTextOfTheCell)
{
    const Cells cells("<table><tr><td> <b>R&amp;D</b>\n notes&nbsp;</td><td><template>x</template>y</td>"
                      "<td><a href='Drafts%20/'>Drafts</a></td><td>" + std::string(300, 'x') + "</td></tr></table>");
    ASSERT_EQ(cells.tds.size(), 4u);
    remote::CellReader reader;
    EXPECT_EQ(reader.value(cells.tds[0]), "R&D\n notes");
    EXPECT_EQ(reader.value(cells.tds[1]), "y");
    std::size_t bytes = 0;
    EXPECT_EQ(reader.name(cells.tds[2], bytes), "Drafts ");
    // The cell shows "Drafts", 6 bytes; the seventh is the blank that the href's %20 gives back.
    EXPECT_EQ(bytes, 7u);
    EXPECT_EQ(reader.value(cells.tds[3]), std::string(remote::MAX_ENTRY_VALUE_BYTES, 'x'));
}

TEST(ListingCells, ALongNameIsCutOnACharacterBoundary)
{
    std::string name;
    while (name.size() < remote::MAX_ENTRY_NAME_BYTES + 10)
        name += "\xE2\x82\xAC";  // 3 bytes each
    const Cells cells("<table><tr><td>" + name + "</td></tr></table>");
    remote::CellReader reader;
    std::size_t bytes = 0;
    const std::string cut = reader.name(cells.tds.at(0), bytes);
    // The byte count is that of the whole name, not of the cut one.
    EXPECT_EQ(bytes, name.size());
    EXPECT_LE(cut.size(), remote::MAX_ENTRY_NAME_BYTES);
    EXPECT_EQ(cut.size() % 3, 0u);
    EXPECT_EQ(name.rfind(cut, 0), 0u);
}
