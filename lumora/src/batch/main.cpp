// lumora-batch: the batch colorimeter (batch_cli.hpp).

#include "batch/batch_cli.hpp"
#include "tool/process.hpp"

int main(int argc, char** argv) {
  lumora::set_up_standard_streams();
  return lumora_batch::run(lumora::process_arguments(argc, argv));
}
