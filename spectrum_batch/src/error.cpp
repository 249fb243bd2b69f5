// The texts of the workbook faults.

#include <fmt/format.h>

#include <pugixml.hpp>

#include "spectrum_batch/workbook.hpp"
#include "spectrum_text/overloaded.hpp"
#include "spectrum_text/utf8.hpp"

namespace spectrum_batch {
namespace {

std::string quoted(std::string_view text) {
  return "“" + spectrum_text::with_valid_utf8(std::string(text.substr(0, 120))) + "”";
}

std::string megabytes(std::size_t bytes) {
  if (bytes % 1'000'000 != 0) return fmt::format("{} 字节", bytes);
  return fmt::format("{} MB", bytes / 1'000'000);
}

}  // namespace

std::string message(const WorkbookFault& fault) {
  return std::visit(
      spectrum_text::Overloaded{
          [](const ZipUnreadable&) {
            return std::string("不是可读的 ZIP 压缩包（XLSX/ODS 工作簿），或其目录已损坏");
          },
          [](const ZipEntryDamaged& e) {
            return fmt::format("压缩包中的 {} 已损坏（解压失败或校验和不符）", quoted(e.part));
          },
          [](const ZipTooManyEntries& e) {
            return fmt::format("压缩包声明 {} 个条目，多于上限 {} 个", e.count, e.limit);
          },
          [](const PartTooLarge& e) {
            if (e.whole_workbook) {
              return fmt::format(
                  "读到 {} 时，工作簿解压后的总大小超过上限 {}（疑为压缩炸弹），未读取",
                  quoted(e.part), megabytes(e.limit_bytes));
            }
            return fmt::format("{} 解压后超过上限 {}（疑为压缩炸弹），未读取", quoted(e.part),
                               megabytes(e.limit_bytes));
          },
          [](const PartMissing& e) {
            return fmt::format("工作簿缺少 {}（不是 XLSX/ODS 工作簿？）", quoted(e.part));
          },
          [](const PartXmlSyntax& e) {
            return fmt::format("{} 第 {} 行：XML 格式错误（pugixml 代码 {}）", quoted(e.part),
                               e.line, e.status);
          },
          [](const PartDoctype& e) {
            return fmt::format("{} 含文档类型声明（<!DOCTYPE>），为防实体膨胀与外部实体，不予读取",
                               quoted(e.part));
          },
          [](const PartTooMuchMarkup& e) {
            return fmt::format("{} 含 {} 个 XML 标记，多于上限 {} 个", quoted(e.part), e.count,
                               e.limit);
          },
          [](const CellOutOfSheet& e) {
            return fmt::format(
                "工作表 {} 的单元格位置或重复次数 {} 超出工作表范围（最多 1048576 行、16384 列）",
                quoted(e.sheet), quoted(e.reference));
          },
          [](const SheetTooManyCells& e) {
            return fmt::format("工作表 {} 的非空单元格多于上限 {} 个", quoted(e.sheet), e.limit);
          },
          [](const SheetTextTooLarge& e) {
            return fmt::format("工作表 {} 展开为表格后超过上限 {}", quoted(e.sheet),
                               megabytes(e.limit_bytes));
          },
          [](const SheetNotFound& e) {
            std::string names;
            for (const auto& name : e.names) names += (names.empty() ? "" : "、") + quoted(name);
            return fmt::format("没有名为 {} 的工作表；工作簿中有：{}", quoted(e.name), names);
          },
          [](const NoSheets&) { return std::string("工作簿中没有工作表"); },
      },
      fault);
}

}  // namespace spectrum_batch
