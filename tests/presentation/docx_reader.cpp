/*
 * Reads a .docx back into plain structs so tests can check what was written. unzip copies every
 * zip entry through libzip into a name-to-bytes map; readDocument then scans one part's XML with
 * QXmlStreamReader and hands each w:p and w:tbl to readParagraph or readTable, which descend
 * through their children. Each read function starts with the reader on its element's start tag and
 * returns with it on the matching end tag, so the caller's loop goes on with the next sibling.
 * Only what the structs hold is kept; every other element is skipped whole.
 */
#include "docx_reader.h"

#include <zip.h>

#include <QXmlStreamReader>

namespace docx_test {

namespace {

// Attributes are looked up by these namespace URIs, WordprocessingML's main one and the
// relationships one, not by prefix, so a part that binds other prefixes reads the same.
const QString kW = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");
const QString kR =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");

// A toggle such as w:b is on when w:val is missing or empty, as in <w:b/>, or is "1", "true" or
// "on"; any other value, e.g. "0" or "false", is off.
bool isOn(const QXmlStreamReader& x) {
    const QStringView v = x.attributes().value(kW, QStringLiteral("val"));
    return v.isEmpty() || v == u"1" || v == u"true" || v == u"on";
}

// What a w:rPr yields; halfPoints stays 0 when w:sz is missing or not a number, since toInt then
// gives 0.
struct Format {
    QString font;
    int halfPoints = 0;
    bool bold = false;
    bool italic = false;
    QString colour;
};

// Reads a w:rPr; the reader stands on its start element.
Format readRunProperties(QXmlStreamReader& x) {
    Format f;
    // Each child's attributes are read first, then skipCurrentElement moves to its end tag so the
    // next readNextStartElement finds the following sibling; at </w:rPr> it returns false and
    // leaves the reader there. The font comes only from w:ascii.
    while (x.readNextStartElement()) {
        if (x.name() == u"rFonts") {
            f.font = x.attributes().value(kW, QStringLiteral("ascii")).toString();
        } else if (x.name() == u"sz") {
            f.halfPoints = x.attributes().value(kW, QStringLiteral("val")).toInt();
        } else if (x.name() == u"b") {
            f.bold = isOn(x);
        } else if (x.name() == u"i") {
            f.italic = isOn(x);
        } else if (x.name() == u"color") {
            f.colour = x.attributes().value(kW, QStringLiteral("val")).toString();
        }
        x.skipCurrentElement();
    }
    return f;
}

// Entered on a w:p start tag; children are matched by local name only. The picture fields belong
// to the paragraph, so a second drawing in it overwrites the first one's id and size.
ReadParagraph readParagraph(QXmlStreamReader& x) {
    ReadParagraph p;
    while (x.readNextStartElement()) {
        if (x.name() == u"pPr") {
            while (x.readNextStartElement()) {
                if (x.name() == u"jc") {
                    p.alignment = x.attributes().value(kW, QStringLiteral("val")).toString();
                    x.skipCurrentElement();
                } else if (x.name() == u"pageBreakBefore") {
                    // Set by the element's presence alone; its w:val is not read.
                    p.pageBreakBefore = true;
                    x.skipCurrentElement();
                } else if (x.name() == u"rPr") {
                    // readRunProperties already leaves the reader on </w:rPr>, so no
                    // skipCurrentElement follows here; one more would swallow the next sibling.
                    const Format f = readRunProperties(x);
                    p.markFont = f.font;
                    p.markHalfPoints = f.halfPoints;
                } else {
                    x.skipCurrentElement();
                }
            }
        } else if (x.name() == u"r") {
            // Every w:r yields one ReadRun even without text; w:t text, w:tab as '\t' and w:br as
            // '\n' are appended in document order.
            ReadRun run;
            while (x.readNextStartElement()) {
                if (x.name() == u"rPr") {
                    const Format f = readRunProperties(x);
                    run.font = f.font;
                    run.halfPoints = f.halfPoints;
                    run.bold = f.bold;
                    run.italic = f.italic;
                    run.colour = f.colour;
                } else if (x.name() == u"t") {
                    // readElementText leaves the reader on </w:t>.
                    run.text += x.readElementText();
                } else if (x.name() == u"tab") {
                    run.text += u'\t';
                    x.skipCurrentElement();
                } else if (x.name() == u"br") {
                    run.text += u'\n';
                    x.skipCurrentElement();
                } else if (x.name() == u"drawing") {
                    p.hasPicture = true;
                    // The blip and extent lie several levels down, so this loop reads token by
                    // token up to </w:drawing> instead of descending; ending on that end tag lets
                    // the run's loop go on with its next child. A later blip or extent overwrites
                    // an earlier one.
                    while (!x.atEnd() && !(x.isEndElement() && x.name() == u"drawing")) {
                        x.readNext();
                        if (x.isStartElement() && x.name() == u"blip") {
                            p.pictureId =
                                x.attributes().value(kR, QStringLiteral("embed")).toString();
                        } else if (x.isStartElement() && x.name() == u"extent") {
                            // cx and cy carry no namespace and are in EMU; a missing value gives
                            // 0.
                            p.pictureEmu =
                                QSizeF(x.attributes().value(QStringLiteral("cx")).toDouble(),
                                       x.attributes().value(QStringLiteral("cy")).toDouble());
                        }
                    }
                } else {
                    x.skipCurrentElement();
                }
            }
            p.runs.push_back(run);
        } else {
            x.skipCurrentElement();
        }
    }
    return p;
}

ReadTable readTable(QXmlStreamReader& x) {
    ReadTable t;
    while (x.readNextStartElement()) {
        if (x.name() == u"tblPr") {
            while (x.readNextStartElement()) {
                if (x.name() == u"tblBorders") {
                    while (x.readNextStartElement()) {
                        // Each border child becomes "name=val" in document order, e.g. <w:top
                        // w:val="single"/> gives "top=single".
                        t.borders << x.name().toString() + u'=' +
                                         x.attributes().value(kW, QStringLiteral("val")).toString();
                        x.skipCurrentElement();
                    }
                } else {
                    x.skipCurrentElement();
                }
            }
        } else if (x.name() == u"tr") {
            ReadRow row;
            while (x.readNextStartElement()) {
                if (x.name() == u"trPr") {
                    while (x.readNextStartElement()) {
                        // The header flag comes from the element's presence only.
                        if (x.name() == u"tblHeader") {
                            row.header = true;
                        }
                        x.skipCurrentElement();
                    }
                } else if (x.name() == u"tc") {
                    ReadCell cell;
                    while (x.readNextStartElement()) {
                        if (x.name() == u"p") {
                            // Each w:p of the cell replaces the one before, so a cell keeps only
                            // its last paragraph.
                            cell.paragraph = readParagraph(x);
                        } else {
                            x.skipCurrentElement();
                        }
                    }
                    row.cells.push_back(cell);
                } else {
                    x.skipCurrentElement();
                }
            }
            t.rows.push_back(row);
        } else {
            x.skipCurrentElement();
        }
    }
    return t;
}

// Keys are local names without prefix, so w:w becomes "w"; two attributes with one local name in
// different namespaces leave the later value.
std::map<QString, QString> attributes(const QXmlStreamReader& x) {
    std::map<QString, QString> out;
    for (const QXmlStreamAttribute& a : x.attributes()) {
        out[a.name().toString()] = a.value().toString();
    }
    return out;
}

}  // namespace

// Runs are joined with no separator, so runs "Naam: " and "X" read as "Naam: X".
QString ReadParagraph::text() const {
    QString out;
    for (const ReadRun& r : runs) {
        out += r.text;
    }
    return out;
}

QStringList ReadRow::texts() const {
    QStringList out;
    for (const ReadCell& c : cells) {
        out << c.paragraph.text();
    }
    return out;
}

std::map<QString, QByteArray> unzip(const QByteArray& package) {
    std::map<QString, QByteArray> parts;
    zip_error_t error;
    zip_error_init(&error);
    // The buffer source is made with freep 0, so libzip never frees the QByteArray's bytes;
    // package has to stay alive until zip_close, which holds within this call.
    zip_source_t* source = zip_source_buffer_create(
        package.constData(), static_cast<zip_uint64_t>(package.size()), 0, &error);
    zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    if (archive == nullptr) {
        // When opening fails the source still belongs to the caller and is freed here; bytes that
        // are no zip give an empty map.
        if (source) {
            zip_source_free(source);
        }
        zip_error_fini(&error);
        return parts;
    }
    const zip_int64_t n = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        zip_stat_t st;
        // An entry whose stat fails is left out of the map.
        if (zip_stat_index(archive, index, 0, &st) != 0) {
            continue;
        }
        zip_file_t* f = zip_fopen_index(archive, index, 0);
        // The buffer is sized and zero-filled from the stat, so an entry that cannot be opened
        // still appears, holding that many zero bytes.
        QByteArray data(static_cast<qsizetype>(st.size), '\0');
        if (f != nullptr) {
            zip_fread(f, data.data(), st.size);
            zip_fclose(f);
        }
        parts[QString::fromUtf8(st.name)] = data;
    }
    // Closing the archive also releases the source it was opened from.
    zip_close(archive);
    zip_error_fini(&error);
    return parts;
}

ReadDocument readDocument(const QByteArray& xml) {
    ReadDocument doc;
    QXmlStreamReader x(xml);
    // Stops only at w-namespace start tags, at any depth; since readParagraph and readTable return
    // on their element's end tag, paragraphs inside a table are not met again as blocks of their
    // own. Paragraphs below w:hdr or any other unhandled element are found, which is how a header
    // part yields its blocks.
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement() || x.namespaceUri() != kW) {
            continue;
        }
        if (x.name() == u"p") {
            Block b;
            b.paragraph = readParagraph(x);
            doc.blocks.push_back(b);
        } else if (x.name() == u"tbl") {
            Block b;
            b.isTable = true;
            b.table = readTable(x);
            doc.blocks.push_back(b);
        } else if (x.name() == u"pgSz") {
            // pgSz and pgMar attributes are kept as text, e.g. "w" mapped to "11906".
            doc.pageSize = attributes(x);
        } else if (x.name() == u"pgMar") {
            doc.pageMargins = attributes(x);
        } else if (x.name() == u"headerReference") {
            doc.hasHeaderReference = true;
        }
    }
    // An error makes atEnd() true, so the loop stops at the first one and the blocks read before
    // it remain.
    if (x.hasError()) {
        doc.error = x.errorString();
    }
    return doc;
}

}  // namespace docx_test
