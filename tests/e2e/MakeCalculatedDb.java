// Adds the table "Calculated" to a copy of an empty Access 2010 database with Jackcess, an
// Access library nobody here wrote: one calculated column of every result type over a few
// plain columns, the results computed and stored by Jackcess as Access stores them.
// Usage: java -cp JACKCESS_CLASSPATH MakeCalculatedDb.java COPY_OF_EMPTY.accdb
import com.healthmarketscience.jackcess.*;
import java.io.File;
import java.math.BigDecimal;
import java.time.LocalDateTime;

public class MakeCalculatedDb {
  public static void main(String[] a) throws Exception {
    try (Database db = new DatabaseBuilder(new File(a[0])).open()) {
      db.setEvaluateExpressions(true);
      Table t = new TableBuilder("Calculated")
          .addColumn(new ColumnBuilder("ID", DataType.LONG))
          .addColumn(new ColumnBuilder("Name", DataType.TEXT))
          .addColumn(new ColumnBuilder("Salary", DataType.DOUBLE))
          .addColumn(new ColumnBuilder("Amount", DataType.NUMERIC).setPrecision(28).setScale(18))
          .addColumn(new ColumnBuilder("Hired", DataType.SHORT_DATE_TIME))
          .addColumn(calc("CalcText", DataType.TEXT, "[Name] & \"!\""))
          .addColumn(calc("CalcMemo", DataType.MEMO, "[Name] & [Name]"))
          .addColumn(calc("CalcByte", DataType.BYTE, "[ID] Mod 200"))
          .addColumn(calc("CalcInt", DataType.INT, "[ID]*100"))
          .addColumn(calc("CalcLong", DataType.LONG, "[ID]*100000"))
          .addColumn(calc("CalcSingle", DataType.FLOAT, "[ID]/4"))
          .addColumn(calc("CalcDouble", DataType.DOUBLE, "[Salary]/52"))
          .addColumn(calc("CalcDecimal", DataType.NUMERIC, "[Amount]*[ID]")
                         .setPrecision(28).setScale(18))
          .addColumn(calc("CalcMoney", DataType.MONEY, "[Salary]*2"))
          .addColumn(calc("CalcBool", DataType.BOOLEAN, "[ID]>1"))
          .addColumn(calc("CalcDate", DataType.SHORT_DATE_TIME, "[Hired]+1"))
          .toTable(db);
      t.addRow(1, "Ann", 1000000.0, new BigDecimal("1234567890.123456789012345678"),
               LocalDateTime.of(2020, 1, 2, 3, 4, 5));
      t.addRow(2, "Bob", 123456.75, new BigDecimal("-0.5"), LocalDateTime.of(1950, 6, 30, 12, 0, 0));
      t.addRow(3, null, null, null, null);
    }
  }

  static ColumnBuilder calc(String name, DataType type, String expression) {
    return new ColumnBuilder(name, type).setCalculatedInfo(expression);
  }
}
