#pragma once
// libxml2 helpers of the data tests: DTD-validated parsing with the messages collected, XPath
// edits of a document.
#include <libxml/tree.h>

#include <QString>
#include <QStringList>

namespace xmlcheck {

// Parses the file, loading and validating against its DTD, network off. Returns the document
// (also when it is not valid) or null when it does not parse; valid and errors report the result.
xmlDocPtr parseValidated(const QString& path, bool* valid, QStringList* errors);

// Number of nodes the XPath selects (-1 when it cannot be evaluated).
int count(xmlDocPtr doc, const QString& xpath);
// The one node the XPath selects, or null when it selects none or several.
xmlNodePtr one(xmlDocPtr doc, const QString& xpath);
bool setText(xmlDocPtr doc, const QString& xpath, const QString& text);
bool remove(xmlDocPtr doc, const QString& xpath);

}  // namespace xmlcheck
