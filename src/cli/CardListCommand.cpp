/*
 * Adds the cards command, which prints one line for each item ListCards returns for the images
 * named on the command line.
 */
#include <memory>
#include <string>
#include <vector>

#include "Cli.h"
#include "card/CardList.h"

namespace tk6200::cli {

void AddCardListCommand(CLI::App& app, CliContext& ctx) {
  // Shared with the callback, which runs after this function returns; without an IMAGE the vector
  // stays empty.
  auto images = std::make_shared<std::vector<std::string>>();
  CLI::App* cards = app.add_subcommand(
      "cards",
      "Lists the memory cards the card operations can work on: the removable disks and "
      "their partitions, plus the card images named, one per line as device, label and "
      "file system, sorted");
  cards->add_option("IMAGE", *images, "Card image files to list with the cards");
  cards->callback([&ctx, images] {
    for (const auto& item : ListCards(*images)) ctx.out << item.Text() << '\n';
  });
}

}  // namespace tk6200::cli
