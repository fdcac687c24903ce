/*
 * Converts process messages to and from WebKit user messages, mapping each argument to a variant
 * by its type. Booleans, ints, doubles and strings keep their types both ways. Any other argument
 * becomes an empty string maybe on the way out and a null on the way back.
 */
#include "UserMessages.h"

#include <webkit2/webkit2.h>

namespace cef_layer {

WebKitUserMessage* ToUserMessage(CefRefPtr<CefProcessMessage> message) {
  CefRefPtr<CefListValue> args = message->GetArgumentList();
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("av"));
  for (size_t i = 0; i < args->GetSize(); ++i) {
    GVariant* value = nullptr;
    switch (args->GetType(i)) {
      // Each case yields a fresh variant, which the builder takes into the array.
      case VTYPE_BOOL:
        value = g_variant_new_boolean(args->GetBool(i));
        break;
      case VTYPE_INT:
        value = g_variant_new_int32(args->GetInt(i));
        break;
      case VTYPE_DOUBLE:
        value = g_variant_new_double(args->GetDouble(i));
        break;
      case VTYPE_STRING:
        // The string is passed as UTF-8 from a temporary that lives to the end of this statement.
        value = g_variant_new_string(args->GetString(i).ToString().c_str());
        break;
      // Nulls, lists, dictionaries and binary values all become an empty "ms" maybe, so their
      // contents are lost.
      default:
        value = g_variant_new_maybe(G_VARIANT_TYPE_STRING, nullptr);
        break;
    }
    g_variant_builder_add(&builder, "v", value);
  }
  // The array is finished in argument order, so index i here is index i on the other side.
  return webkit_user_message_new(message->GetName().ToString().c_str(),
                                 g_variant_builder_end(&builder));
}

CefRefPtr<CefProcessMessage> FromUserMessage(WebKitUserMessage* userMessage) {
  CefRefPtr<CefProcessMessage> message =
      CefProcessMessage::Create(webkit_user_message_get_name(userMessage));
  GVariant* params = webkit_user_message_get_parameters(userMessage);
  // A message with no parameters, or parameters not of type "av", arrives with an empty argument
  // list.
  if (!params || !g_variant_is_of_type(params, G_VARIANT_TYPE("av"))) return message;
  CefRefPtr<CefListValue> args = message->GetArgumentList();
  size_t count = g_variant_n_children(params);
  for (size_t i = 0; i < count; ++i) {
    GVariant* boxed = g_variant_get_child_value(params, i);
    GVariant* value = g_variant_get_variant(boxed);
    // The argument keeps its index i. Any type not matched below, such as the empty maybe, becomes
    // a null.
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN))
      args->SetBool(i, g_variant_get_boolean(value));
    else if (g_variant_is_of_type(value, G_VARIANT_TYPE_INT32))
      args->SetInt(i, g_variant_get_int32(value));
    else if (g_variant_is_of_type(value, G_VARIANT_TYPE_DOUBLE))
      args->SetDouble(i, g_variant_get_double(value));
    else if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING))
      args->SetString(i, g_variant_get_string(value, nullptr));
    else
      args->SetNull(i);
    // Both the child and the unboxed value are new references and are released here.
    g_variant_unref(value);
    g_variant_unref(boxed);
  }
  return message;
}

}  // namespace cef_layer
