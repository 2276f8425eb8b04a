// The codecs of the content-control records, lowered once here, and the widget's key matcher.

#include "display_list/content_control_records_json.hpp"

QMD_CONTENT_CONTROL_RECORDS_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)

namespace qmd::display {

QMD_COMPARISON_DEFINED(SdtAttrs)
QMD_COMPARISON_DEFINED(InlineSdtWidgetAttrs)

SdtWidgetField match_sdt_widget_field(std::string_view key) {
  return static_cast<SdtWidgetField>(json::codec_of<InlineSdtWidgetAttrs>().record->match(key));
}

}  // namespace qmd::display
