# Finds <jni.h> and libjvm for the desktop build of the JNI host. Without JAVA_HOME the JDK is taken
# from the javac on the PATH, so a plain distribution JDK is found.
if(NOT ANDROID AND NOT JNI_FOUND)
  find_package(Java 17 QUIET COMPONENTS Development)
  if(NOT JAVA_HOME AND NOT DEFINED ENV{JAVA_HOME} AND Java_JAVAC_EXECUTABLE)
    get_filename_component(_picturo_javac "${Java_JAVAC_EXECUTABLE}" REALPATH)
    get_filename_component(_picturo_jdk "${_picturo_javac}" DIRECTORY)
    get_filename_component(_picturo_jdk "${_picturo_jdk}" DIRECTORY)
    set(JAVA_HOME "${_picturo_jdk}")
  endif()
  find_package(JNI QUIET COMPONENTS JVM)
endif()
