// Adds the table "Values" to a copy of an empty Access 2010 database with Jackcess, an Access
// library nobody here wrote: NULL texts beside empty ones, texts beyond ASCII (accents,
// Cyrillic, CJK, an emoji), quotes, backslashes and line breaks, binary values (one of 20,000
// bytes, whose hex text is more than an Excel cell holds) and dates (one, 2006-04-02 02:30,
// lies in the daylight-saving gap of America/New_York).
// Usage: java -cp JACKCESS_CLASSPATH MakeValuesDb.java COPY_OF_EMPTY.accdb
import com.healthmarketscience.jackcess.*;
import java.io.File;
import java.time.LocalDateTime;

public class MakeValuesDb {
  public static void main(String[] a) throws Exception {
    try (Database db = new DatabaseBuilder(new File(a[0])).open()) {
      Table t = new TableBuilder("Values")
          .addColumn(new ColumnBuilder("ID", DataType.LONG))
          .addColumn(new ColumnBuilder("Txt", DataType.TEXT))
          .addColumn(new ColumnBuilder("Memo", DataType.MEMO))
          .addColumn(new ColumnBuilder("Bin", DataType.OLE))
          .addColumn(new ColumnBuilder("Stamp", DataType.SHORT_DATE_TIME))
          .toTable(db);
      byte[] all = new byte[256];
      for (int i = 0; i < all.length; ++i)
        all[i] = (byte) i;
      byte[] big = new byte[20000];
      for (int i = 0; i < big.length; ++i)
        big[i] = (byte) (i * 7 + 3);
      StringBuilder longText = new StringBuilder();
      for (int i = 0; i < 500; ++i)
        longText.append("Ελληνικά ").append(i).append(' ');
      t.addRow(1, "Grüße aus Köln", "Привет, мир", all, LocalDateTime.of(2020, 1, 2, 3, 4, 5));
      t.addRow(2, "", "", new byte[] {0x00, 0x27, 0x5C, 0x22}, null);
      t.addRow(3, null, null, null, null);
      t.addRow(4, "漢字 😀 emoji", "it's a \"quote\" and a back\\slash", big,
               LocalDateTime.of(1899, 12, 30, 12, 0, 1));
      t.addRow(5, "line\r\nbreak\ttab", longText.toString(), null,
               LocalDateTime.of(2006, 4, 2, 2, 30, 0));
    }
  }
}
