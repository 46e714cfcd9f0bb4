import com.healthmarketscience.jackcess.*;
import java.io.File;
import java.util.*;

/** Test helper: looks every row of every table up through every index, by its key values.
 *  The lookup encodes the key itself and walks the index's pages, so a row is found only
 *  when the stored keys are encoded and ordered as this independent reader expects.
 *  Usage: IndexLookup FILE. Prints "index TABLE NAME FOUND/ROWS"; exit status 1 on a miss. */
public class IndexLookup {
  public static void main(String[] args) throws Exception {
    int missed = 0;
    try (Database db = new DatabaseBuilder(new File(args[0])).setReadOnly(true).open()) {
      for (String name : db.getTableNames()) {
        Table table = db.getTable(name);
        for (Index index : table.getIndexes()) {
          IndexCursor cursor = CursorBuilder.createCursor(index);
          int rows = 0, found = 0;
          for (Row row : table) {
            boolean allNull = true;
            Object[] key = new Object[index.getColumns().size()];
            for (int i = 0; i < key.length; i++) {
              key[i] = row.get(index.getColumns().get(i).getName());
              allNull &= key[i] == null;
            }
            if (allNull && index.shouldIgnoreNulls()) continue;
            rows++;
            if (cursor.findFirstRowByEntry(key)) found++;
          }
          missed += rows - found;
          System.out.println("index\t" + name + "\t" + index.getName() + "\t" + found + "/" + rows);
        }
      }
    }
    System.exit(missed == 0 ? 0 : 1);
  }
}
